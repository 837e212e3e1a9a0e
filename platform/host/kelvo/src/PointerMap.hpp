#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvo::detail {

// Native pointers to host objects, in one open-addressed table: a host call that hands out
// thousands of objects adds and later removes as many entries, each a probe into one array.
// Linear probing, removal by shifting the entries behind back; the table stays at most half full.
template <class Value>
class PointerMap {
public:
    Value* find(void const* key) {
        if (slots_.empty()) {
            return nullptr;
        }
        for (std::size_t i = home(key);; i = next(i)) {
            if (slots_[i].key == nullptr) {
                return nullptr;
            }
            if (slots_[i].key == key) {
                return &slots_[i].value;
            }
        }
    }

    // Adds or replaces.
    void set(void const* key, Value value) {
        if ((size_ + 1) * 2 > slots_.size()) {
            grow();
        }
        for (std::size_t i = home(key);; i = next(i)) {
            if (slots_[i].key == nullptr) {
                slots_[i] = {key, value};
                ++size_;
                return;
            }
            if (slots_[i].key == key) {
                slots_[i].value = value;
                return;
            }
        }
    }

    void erase(void const* key) {
        if (slots_.empty()) {
            return;
        }
        std::size_t hole = home(key);
        while (slots_[hole].key != key) {
            if (slots_[hole].key == nullptr) {
                return;
            }
            hole = next(hole);
        }
        // Moves back every entry of the run that could sit in the hole.
        for (std::size_t i = next(hole); slots_[i].key != nullptr; i = next(i)) {
            std::size_t const wanted = home(slots_[i].key);
            bool const movable =
                hole <= i ? (wanted <= hole || wanted > i) : (wanted <= hole && wanted > i);
            if (movable) {
                slots_[hole] = slots_[i];
                hole = i;
            }
        }
        slots_[hole] = {};
        --size_;
    }

    std::size_t size() const { return size_; }

private:
    struct Slot {
        void const* key = nullptr;
        Value value{};
    };

    std::size_t home(void const* key) const {
        auto const bits = reinterpret_cast<std::uintptr_t>(key);
        return static_cast<std::size_t>((bits >> 4) * 0x9E3779B97F4A7C15ull >> 16) &
               (slots_.size() - 1);
    }
    std::size_t next(std::size_t i) const { return (i + 1) & (slots_.size() - 1); }

    void grow() {
        std::vector<Slot> old(slots_.empty() ? 64 : slots_.size() * 2);
        old.swap(slots_);
        size_ = 0;
        for (Slot const& slot : old) {
            if (slot.key != nullptr) {
                set(slot.key, slot.value);
            }
        }
    }

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
};

}  // namespace kelvo::detail
