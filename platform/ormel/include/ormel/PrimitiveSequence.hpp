/*
 * Adds changes to the read-only primitive collection and ties them to the owner's transaction:
 * clear and append call beforeChange ahead of touching items_, and the other public changes go
 * through these two. Both bases share one virtual CollectionBase, so size, equals and hash from
 * the primitive side also serve the owned side.
 */
#pragma once

#include <functional>
#include <iterator>
#include <string>
#include <unordered_set>
#include <vector>

#include "ormel/AbstractOwnedCollection.hpp"
#include "ormel/PrimitiveCollection.hpp"

namespace ormel {

// The ordered collection of a many-valued primitive (or enumeration, as int)
// property. A unique sequence keeps each value once: appending drops the
// values it already holds.
template <class T>
class PrimitiveSequence final : public PrimitiveCollection<T, std::vector<T>>,
                                public AbstractOwnedCollection {
public:
    PrimitiveSequence(ModelElementImpl& owner, meta::PropertyImpl const& property,
                      meta::Type elementType, bool unique)
        : PrimitiveCollection<T, std::vector<T>>(std::move(elementType)),
          AbstractOwnedCollection(owner, property),
          unique_(unique) {}

    bool isUnique() const noexcept { return unique_; }

    // Clearing an empty sequence announces no change.
    void clear() override {
        if (!this->items_.empty()) {
            beforeChange();
            this->items_.clear();
        }
    }

    template <class It>
    void append(It first, It last) {
        if (first == last) {
            return;
        }
        // Must come before the insertion, because the restorer copies the items as they are at
        // that moment. It runs even if every new value then proves to be a duplicate.
        beforeChange();
        if (unique_) {
            // With 1, 2 present, appending 2, 3, 3 keeps just one 3 and gives 1, 2, 3.
            auto kept = getUniqueItems(this->items_, first, last);
            this->items_.insert(this->items_.end(), kept.begin(), kept.end());
        } else {
            // The range must not lie in this sequence's own vector, which insert does not allow.
            this->items_.insert(this->items_.end(), first, last);
        }
    }
    void append(std::vector<T> const& items) { append(items.begin(), items.end()); }
    // One value is passed as a range of length one.
    void append(T const& item) { append(&item, &item + 1); }
    // Replaces the whole content.
    void assign(std::vector<T> const& items) {
        // Runs before items is read, so items must not be this sequence's own vector.
        clear();
        append(items);
    }

    void assignFrom(CollectionBase const& source) override {
        auto const* items = dynamic_cast<PrimitiveCollection<T, std::vector<T>> const*>(&source);
        if (items == nullptr) {
            detail::raiseLogicError("Cannot copy items of another type into a sequence.");
        }
        // Assigning a sequence to itself would clear the source first, so it is left as it is.
        if (items != this) {
            assign(items->getItems());
        }
    }
    // An empty single value appends nothing; another kind, or a datum of another type, raises.
    void appendValue(Value const& value) override {
        if (value.getKind() != Value::singleKind) {
            value.raiseIncompatible();
        }
        if (auto const* datum = value.getDatumAs<T>()) {
            append(*datum);
        } else if (value.hasDatum()) {
            value.raiseIncompatible();
        }
    }

    // The new items that are neither in present nor repeated, first
    // occurrence first, in input order.
    template <class It>
    static std::vector<T> getUniqueItems(std::vector<T> const& present, It first, It last) {
        std::unordered_set<T> seen(present.begin(), present.end());
        std::vector<T> kept;
        for (; first != last; ++first) {
            // insert reports true just for a value not seen before, whether in present or earlier
            // in the input. A NaN equals nothing, so each one is kept.
            if (seen.insert(*first).second) {
                kept.push_back(*first);
            }
        }
        return kept;
    }

protected:
    // The items are captured by value but the sequence by pointer, so it must outlive the
    // function. Writing items_ directly avoids announcing the rollback as a new change.
    std::function<void()> makeRestorer() override {
        return [this, items = this->items_]() { this->items_ = items; };
    }

private:
    bool unique_;
};

// These declarations keep including files from instantiating the templates themselves; each needs
// one matching explicit instantiation in the program.
extern template class PrimitiveCollection<bool, std::vector<bool>>;
extern template class PrimitiveCollection<signed char, std::vector<signed char>>;
extern template class PrimitiveCollection<short, std::vector<short>>;
extern template class PrimitiveCollection<int, std::vector<int>>;
extern template class PrimitiveCollection<long, std::vector<long>>;
extern template class PrimitiveCollection<unsigned char, std::vector<unsigned char>>;
extern template class PrimitiveCollection<unsigned short, std::vector<unsigned short>>;
extern template class PrimitiveCollection<unsigned int, std::vector<unsigned int>>;
extern template class PrimitiveCollection<unsigned long, std::vector<unsigned long>>;
extern template class PrimitiveCollection<double, std::vector<double>>;
extern template class PrimitiveCollection<std::u16string, std::vector<std::u16string>>;
extern template class PrimitiveSequence<bool>;
extern template class PrimitiveSequence<signed char>;
extern template class PrimitiveSequence<short>;
extern template class PrimitiveSequence<int>;
extern template class PrimitiveSequence<long>;
extern template class PrimitiveSequence<unsigned char>;
extern template class PrimitiveSequence<unsigned short>;
extern template class PrimitiveSequence<unsigned int>;
extern template class PrimitiveSequence<unsigned long>;
extern template class PrimitiveSequence<double>;
extern template class PrimitiveSequence<std::u16string>;

// Defined here because the cast needs the complete sequence type. T must match the stored item
// type exactly, with int for enumerations.
template <class T>
PrimitiveSequence<T>& ModelElementImpl::getSequence(meta::Property const& property) const {
    auto* sequence = dynamic_cast<PrimitiveSequence<T>*>(&getCollection(property));
    if (sequence == nullptr) {
        detail::raiseLogicError("The property does not hold a sequence of that type.");
    }
    return *sequence;
}

}  // namespace ormel
