#include "kelvo/Interned.hpp"

#include <mutex>
#include <string>
#include <unordered_set>

namespace kelvo::internal {

namespace {

struct Table {
    std::mutex mutex;
    std::unordered_set<std::string> names;
};

// Never destroyed: ids stay valid while anything still runs at exit.
Table& table() {
    static Table* instance = new Table;
    return *instance;
}

}  // namespace

InternedId makeInterned(std::string const& name) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    return &*t.names.insert(name).first;
}

InternedId makeInterned(char const* name) {
    return makeInterned(std::string(name == nullptr ? "" : name));
}

InternedId emptyId() {
    static InternedId const id = makeInterned(std::string());
    return id;
}

}  // namespace kelvo::internal
