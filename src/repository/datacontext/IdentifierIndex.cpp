#include "repository/datacontext/IdentifierIndex.hpp"

#include <algorithm>
#include <bit>
#include <limits>
#include <optional>
#include <utility>

#include "bq/i18n/String.hpp"
#include "target/Alias.hpp"

namespace varnock::repository::datacontext {

namespace {

constexpr std::uint64_t notSeen = std::numeric_limits<std::uint64_t>::max();

std::uint64_t mix(std::uint64_t h) {
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    h ^= h >> 31;
    return h;
}

// Hashes code units four to a word. With fold, ASCII upper case counts as lower case, and the
// hash gives up (nullopt) at the first unit outside ASCII.
template <bool fold>
std::optional<std::uint64_t> hashUnits(std::u16string_view text) {
    std::uint64_t h = 0x9e3779b97f4a7c15ULL ^ text.size();
    std::uint64_t word = 0;
    unsigned lanes = 0;
    for (char16_t c : text) {
        if constexpr (fold) {
            if (c >= 0x80) {
                return std::nullopt;
            }
            if (c >= u'A' && c <= u'Z') {
                c = static_cast<char16_t>(c + (u'a' - u'A'));
            }
        }
        word = (word << 16) | c;
        if (++lanes == 4) {
            h = (h ^ word) * 0xff51afd7ed558ccdULL;
            h ^= h >> 32;
            word = 0;
            lanes = 0;
        }
    }
    if (lanes != 0) {
        h = (h ^ word) * 0xc4ceb9fe1a85ec53ULL;
    }
    return mix(h);
}

// A hash of the canonical caseless key of an identifier. Plain ASCII is its own normal form and
// folds to ASCII lower case, so it is folded on the way without ICU; texts that compare equal
// have equal keys and so equal hashes.
std::uint64_t textHash(std::u16string_view id) {
    if (auto const ascii = hashUnits<true>(id)) {
        return *ascii;
    }
    return *hashUnits<false>(bq::i18n::fold_key(id));
}

// The entry key of an identifier's hash under an exact class; never 0, which marks free entries.
std::uint64_t keyOf(ormel::meta::ClassImpl const* cls, std::uint64_t hash) {
    auto const key = mix(hash + mix(reinterpret_cast<std::uintptr_t>(cls)));
    return key == 0 ? 1 : key;
}

std::uint64_t keyOf(ormel::meta::ClassImpl const* cls, std::u16string_view id) {
    return keyOf(cls, textHash(id));
}

// The walk's test of identifiers: equal after normalisation, ignoring case. Plain ASCII texts
// are equal exactly when their ASCII lower case is.
bool sameIdentifier(std::u16string_view a, std::u16string_view b) {
    if (a.size() == b.size()) {
        std::size_t i = 0;
        for (; i < a.size(); ++i) {
            char16_t x = a[i];
            char16_t y = b[i];
            if (x >= 0x80 || y >= 0x80) {
                break;
            }
            x = x >= u'A' && x <= u'Z' ? static_cast<char16_t>(x + (u'a' - u'A')) : x;
            y = y >= u'A' && y <= u'Z' ? static_cast<char16_t>(y + (u'a' - u'A')) : y;
            if (x != y) {
                break;
            }
        }
        if (i == a.size()) {
            return true;
        }
    }
    return a == b ||
           bq::i18n::detail::compare(a, b, bq::i18n::detail::normalized_case_insensitive) == 0;
}

std::size_t capacityFor(std::size_t entries) {
    return std::bit_ceil(std::max<std::size_t>(16, 2 * entries + 2));
}

}  // namespace

IdentifierIndex::IdentifierIndex(ormel::Model model) : model(std::move(model)), seen(notSeen) {
    this->model->startTrackingChanges();
}

IdentifierIndex::~IdentifierIndex() = default;

target::Object IdentifierIndex::find(ormel::meta::Class const& cls,
                                     std::u16string const& id) const {
    catchUp();
    if (used == 0) {
        return {};
    }
    auto const* requested = cls.get();
    auto const* alias = target::Alias::metaClass().get();
    auto const mask = table.size() - 1;
    auto& impl = model.getImpl();

    target::Object answer;
    auto best = std::numeric_limits<std::uint64_t>::max();
    auto const hash = textHash(id);
    // Each candidate's identifier is built here; the buffer stays with the thread.
    thread_local std::u16string candidate;
    auto scan = [&](ormel::meta::ClassImpl const* keyClass) {
        auto const key = keyOf(keyClass, hash);
        for (auto i = key & mask; table[i].key != 0; i = (i + 1) & mask) {
            auto const& entry = table[i];
            if (entry.key != key || entry.sequence >= best || !impl.contains(entry.element) ||
                &entry.element.getImpl().getMetaClassImpl() != keyClass) {
                continue;
            }
            // Only target objects are indexed, and the class was compared exactly: the casts
            // cannot fail.
            auto const& object = static_cast<target::Object::Impl const&>(entry.element.getImpl());
            candidate.clear();
            object.appendId(candidate);
            if (!sameIdentifier(candidate, id)) {
                continue;
            }
            if (keyClass == requested) {
                answer = target::Object(entry.element);
                best = entry.sequence;
                continue;
            }
            target::Object standsFor = static_cast<target::Alias::Impl const&>(object).getFor();
            if (standsFor &&
                &standsFor.ormel::ModelElement::getImpl().getMetaClassImpl() == requested) {
                answer = std::move(standsFor);
                best = entry.sequence;
            }
        }
    };
    scan(requested);
    if (requested != alias) {
        scan(alias);
    }
    return answer;
}

void IdentifierIndex::catchUp() const {
    auto& impl = model.getImpl();
    if (seen.load(std::memory_order_acquire) == impl.getChangeCount()) {
        return;
    }
    std::lock_guard lock(mutex);
    auto const count = impl.getChangeCount();
    if (seen.load(std::memory_order_relaxed) == count) {
        return;
    }
    changes.clear();
    bool const complete = impl.takeChanges(lastTake, changes);
    if (!built || !complete) {
        changes.clear();
        rebuild();
    }
    for (auto const& element : changes) {
        insert(element);
    }
    changes.clear();
    seen.store(count, std::memory_order_release);
}

void IdentifierIndex::rebuild() const {
    std::vector<Entry> entries;
    model->forEachElement([&entries](ormel::ModelElement const& element) {
        if (auto const* object = element.implIf<target::Object::Impl>()) {
            entries.push_back({keyOf(&element.getImpl().getMetaClassImpl(), object->getId()),
                               element.getImpl().getSequence(), element});
        }
        return true;
    });
    table.assign(capacityFor(entries.size()), Entry{});
    used = 0;
    for (auto& entry : entries) {
        place(std::move(entry));
    }
    built = true;
}

void IdentifierIndex::insert(ormel::ModelElement const& element) const {
    if (!model->contains(element)) {
        return;
    }
    auto const* object = element.implIf<target::Object::Impl>();
    if (object == nullptr) {
        return;
    }
    if (2 * (used + 1) > table.size()) {
        // Entries left behind by renames and removals go once they outnumber the model; the
        // rebuild indexes element as well.
        if (used > 2 * model->getElementCount() + 1024) {
            rebuild();
            return;
        }
        grow();
    }
    place({keyOf(&element.getImpl().getMetaClassImpl(), object->getId()),
           element.getImpl().getSequence(), element});
}

void IdentifierIndex::place(Entry entry) const {
    auto const mask = table.size() - 1;
    auto i = entry.key & mask;
    while (table[i].key != 0) {
        i = (i + 1) & mask;
    }
    table[i] = std::move(entry);
    ++used;
}

void IdentifierIndex::grow() const {
    std::vector<Entry> old(table.size() * 2);
    old.swap(table);
    used = 0;
    for (auto& entry : old) {
        if (entry.key != 0) {
            place(std::move(entry));
        }
    }
}

}  // namespace varnock::repository::datacontext
