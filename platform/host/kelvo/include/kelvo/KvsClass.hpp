#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "kelvo/Interned.hpp"
#include "kelvo/KvsInfo.hpp"

namespace kelvo {

class KvsInterface;

// Walks the methods a lookup found.
class KvsIterator {
public:
    explicit KvsIterator(std::vector<KvsMethodInfo*> methods) : methods_(std::move(methods)) {}
    // The next method, or null past the last.
    void* nextElement();

private:
    std::vector<KvsMethodInfo*> methods_;
    std::size_t next_ = 0;
};

inline KvsMethodInfo* kvsiToMethod(void* element) {
    return static_cast<KvsMethodInfo*>(element);
}

// One call of a superclass constructor: the superclass, its constructor, and the caller's slots.
struct KvsSuperclassCall {
    internal::InternedId superclass;
    KvsMethodInfo* constructor;
    int nlhs;
    KvsValue* out;
    int nrhs;
    KvsValue const* in;
};

// A class as the host knows it: its members, added when the class is defined, and its
// superclasses. Module classes, enumerations, builtin classes and the model's foreign classes are
// all class objects; they live until the process ends.
class KvsClass {
public:
    KvsClass(std::string fullName, KvsClassInfo* info);
    KvsClass(KvsClass const&) = delete;
    KvsClass& operator=(KvsClass const&) = delete;

    // Loads the class on first use (the description defines it then); null for an unknown name.
    // Aliases name their class.
    static KvsClass* getClass(internal::InternedId name, KvsClient* client);

    // The full dotted name.
    char const* getName() const { return name_.c_str(); }
    internal::InternedId getClassId() const { return id_; }
    KvsClassInfo* getInfo() const { return info_; }

    // The class takes every member it is given.
    void addMethod(KvsMethodInfo* method);
    void addProperty(KvsPropInfo* property);
    void addEnumerator(KvsEnumInfo* enumerator);
    void addSuperclass(internal::InternedId superclass, int access, int flags, int count);

    KvsIterator findMethods(internal::InternedId name) const;
    std::vector<KvsMethodInfo*> getMethods() const;
    std::vector<KvsPropInfo*> getProperties() const;
    std::vector<KvsEnumInfo*> getEnumerators() const;
    KvsPropInfo* findProperty(std::string const& name) const;
    KvsEnumInfo* findEnumerator(std::string const& name) const;
    std::vector<internal::InternedId> getSuperclasses() const { return getSuperclassesLocked(); }

    // The same class, or one of its superclasses at any depth.
    bool conformsTo(internal::InternedId other) const;

    // Runs superclass constructors on an object under construction. The builtin "int32" one makes
    // the object's underlying value from the call's first input.
    void callSuperclassConstructor(KvsInterface* element, int count, KvsSuperclassCall* calls,
                                   int flags);

    // Classes of the model answer true; their natives are model elements.
    bool isForeign() const { return foreign_; }
    void setForeign(void (*releaseNative)(void*));
    void (*getNativeRelease() const)(void*) { return releaseNative_; }

    // Defines the class once, on the first lookup (no lock is held while the description runs).
    void ensureDefined(KvsClient* client);

private:
    std::vector<internal::InternedId> getSuperclassesLocked() const;
    bool searchSuperclasses(internal::InternedId other) const;

    std::string name_;
    internal::InternedId id_;
    KvsClassInfo* info_;
    std::vector<internal::InternedId> superclasses_;
    std::vector<std::unique_ptr<KvsMethodInfo>> methods_;
    std::vector<std::unique_ptr<KvsPropInfo>> properties_;
    std::vector<std::unique_ptr<KvsEnumInfo>> enumerators_;
    bool foreign_ = false;
    void (*releaseNative_)(void*) = nullptr;
    std::once_flag defined_;
    mutable std::mutex membersMutex_;
    // Answers of conformsTo, which the host asks for every object it reads.
    mutable std::shared_mutex conformanceMutex_;
    mutable std::unordered_map<internal::InternedId, bool> conformance_;
};

}  // namespace kelvo
