#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "ormel/Model.hpp"
#include "ormel/meta/Class.hpp"
#include "target/Object.hpp"

namespace varnock::repository::datacontext {

// The identifier lookup of one layer in constant time. It answers exactly what a walk of the
// model's table answers: the first element in table order that is of exactly the requested class
// with an equal identifier (normalised, ignoring case), or an alias of exactly target::Alias with
// an equal identifier standing for an object of exactly that class, which then answers.
//
// Design: the model lists every element whose single values change or that enters its table
// (its change tracking), and the index takes that list before each lookup that finds the model's
// change count moved, so in-place changes through handles are seen without anyone telling it.
//
// Entries are hints keyed by exact class and a hash of the canonical caseless key of the
// identifier; a lookup checks each candidate with the walk's own test and keeps the earliest, so
// an entry left behind by a rename or a removal only costs a check. The stale ones go when the
// index is rebuilt, once they outnumber the model.
//
// Lookups may run on several threads at once while nobody changes the model; the one that finds
// news takes it under the index's own lock.
class IdentifierIndex {
public:
    explicit IdentifierIndex(ormel::Model model);
    IdentifierIndex(IdentifierIndex const&) = delete;
    IdentifierIndex& operator=(IdentifierIndex const&) = delete;
    ~IdentifierIndex();

    target::Object find(ormel::meta::Class const& cls, std::u16string const& id) const;

private:
    struct Entry {
        std::uint64_t key = 0;  // 0: free
        std::uint64_t sequence = 0;
        ormel::ModelElement element;
    };

    void catchUp() const;
    void rebuild() const;
    void insert(ormel::ModelElement const& element) const;
    void place(Entry entry) const;
    void grow() const;

    ormel::Model model;
    mutable std::mutex mutex;
    mutable std::atomic<std::uint64_t> seen;
    mutable std::uint64_t lastTake = 0;
    mutable bool built = false;
    mutable std::vector<Entry> table;  // open addressing, capacity a power of two
    mutable std::size_t used = 0;
    mutable std::vector<ormel::ModelElement> changes;
};

}  // namespace varnock::repository::datacontext
