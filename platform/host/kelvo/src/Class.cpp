/*
 * Holds the members of one host class and answers questions about them and about its ancestry.
 * Members are added under membersMutex_, and lookups hand out raw pointers to objects the class
 * goes on owning. Superclasses are kept as interned names and resolved through KvsDictionary
 * during a conformsTo() search, whose answers are cached under the separate conformanceMutex_. A
 * class with a KvsClassInfo is filled by ensureDefined(), which the dictionary calls on lookup.
 */
#include "kelvo/KvsClass.hpp"

#include <algorithm>
#include <deque>
#include <mutex>
#include <set>
#include <shared_mutex>

#include "kelvo/KvsDictionary.hpp"

namespace kelvo {

// Gives null at the end and on later calls too, since next_ stops at the size.
void* KvsIterator::nextElement() {
    return next_ < methods_.size() ? methods_[next_++] : nullptr;
}

// name_ must be initialised before id_, which interns it, because fullName has been moved from by
// then.
KvsClass::KvsClass(std::string fullName, KvsClassInfo* info)
    : name_(std::move(fullName)), id_(internal::makeInterned(name_)), info_(info) {}

KvsClass* KvsClass::getClass(internal::InternedId name, KvsClient* client) {
    return KvsDictionary::findClassById(name, client);
}

void KvsClass::addMethod(KvsMethodInfo* method) {
    // Owned before the lock is taken, so the method is freed if locking or growing the list
    // throws.
    std::unique_ptr<KvsMethodInfo> owned(method);
    std::lock_guard lock(membersMutex_);
    methods_.push_back(std::move(owned));
}

void KvsClass::addProperty(KvsPropInfo* property) {
    std::unique_ptr<KvsPropInfo> owned(property);
    std::lock_guard lock(membersMutex_);
    properties_.push_back(std::move(owned));
}

void KvsClass::addEnumerator(KvsEnumInfo* enumerator) {
    std::unique_ptr<KvsEnumInfo> owned(enumerator);
    std::lock_guard lock(membersMutex_);
    enumerators_.push_back(std::move(owned));
}

void KvsClass::addSuperclass(internal::InternedId superclass, int, int, int) {
    {
        std::lock_guard lock(membersMutex_);
        superclasses_.push_back(superclass);
    }
    // A cached "no" may become "yes" with the new superclass, so this class's answers are
    // discarded. The two locks are taken in turn, not nested.
    std::unique_lock lock(conformanceMutex_);
    conformance_.clear();
}

// Overloads come back in the order they were added; without a match, the iterator's first element
// is null.
KvsIterator KvsClass::findMethods(internal::InternedId name) const {
    std::vector<KvsMethodInfo*> found;
    std::lock_guard lock(membersMutex_);
    for (auto const& method : methods_) {
        if (internal::makeInterned(method->getName()) == name) {
            found.push_back(method.get());
        }
    }
    return KvsIterator(std::move(found));
}

std::vector<KvsMethodInfo*> KvsClass::getMethods() const {
    std::lock_guard lock(membersMutex_);
    std::vector<KvsMethodInfo*> all;
    for (auto const& method : methods_) {
        all.push_back(method.get());
    }
    return all;
}

std::vector<KvsPropInfo*> KvsClass::getProperties() const {
    std::lock_guard lock(membersMutex_);
    std::vector<KvsPropInfo*> all;
    for (auto const& property : properties_) {
        all.push_back(property.get());
    }
    return all;
}

std::vector<KvsEnumInfo*> KvsClass::getEnumerators() const {
    std::lock_guard lock(membersMutex_);
    std::vector<KvsEnumInfo*> all;
    for (auto const& enumerator : enumerators_) {
        all.push_back(enumerator.get());
    }
    return all;
}

KvsPropInfo* KvsClass::findProperty(std::string const& name) const {
    // Walks a copied list, so membersMutex_ is free while names are compared. The first match
    // wins, and superclasses are not searched.
    for (KvsPropInfo* property : getProperties()) {
        if (name == property->getName()) {
            return property;
        }
    }
    return nullptr;
}

KvsEnumInfo* KvsClass::findEnumerator(std::string const& name) const {
    for (KvsEnumInfo* enumerator : getEnumerators()) {
        if (name == enumerator->getName()) {
            return enumerator;
        }
    }
    return nullptr;
}

bool KvsClass::conformsTo(internal::InternedId other) const {
    if (other == id_) {
        return true;
    }
    {
        std::shared_lock lock(conformanceMutex_);
        if (auto const known = conformance_.find(other); known != conformance_.end()) {
            return known->second;
        }
    }
    // Runs with no lock held, because resolving superclasses can define classes. If two threads
    // search at once, emplace keeps the first answer stored.
    bool const answer = searchSuperclasses(other);
    std::unique_lock lock(conformanceMutex_);
    conformance_.emplace(other, answer);
    return answer;
}

bool KvsClass::searchSuperclasses(internal::InternedId other) const {
    std::deque<KvsClass const*> open{this};
    std::set<KvsClass const*> seen;
    while (!open.empty()) {
        KvsClass const* cls = open.front();
        open.pop_front();
        // Skips names the dictionary cannot resolve and classes already visited. If A and B both
        // derive from D, D is queued twice but expanded once, and a cycle ends the same way.
        if (cls == nullptr || !seen.insert(cls).second) {
            continue;
        }
        if (cls->id_ == other) {
            return true;
        }
        for (internal::InternedId super : cls->getSuperclassesLocked()) {
            open.push_back(KvsDictionary::findClassById(super));
        }
    }
    return false;
}

std::vector<internal::InternedId> KvsClass::getSuperclassesLocked() const {
    // Returns a copy so that the caller can go to the dictionary without holding membersMutex_.
    std::lock_guard lock(membersMutex_);
    return superclasses_;
}

void KvsClass::callSuperclassConstructor(KvsInterface*, int count, KvsSuperclassCall* calls, int) {
    for (int i = 0; i < count; ++i) {
        KvsSuperclassCall& call = calls[i];
        // The constructor gets a copy of the count, so raising it from 0 to 1 does not alter the
        // caller's record.
        int nlhs = call.nlhs;
        call.constructor->invoke(nullptr, nlhs, call.out, call.nrhs, call.in);
    }
}

void KvsClass::setForeign(void (*releaseNative)(void*)) {
    foreign_ = true;
    releaseNative_ = releaseNative;
}

void KvsClass::ensureDefined(KvsClient* client) {
    if (info_ == nullptr) {
        return;
    }
    // Concurrent callers wait until the first has finished. If the definition throws, the flag
    // stays unset and the next call tries again.
    std::call_once(defined_, [&] {
        info_->defineClass(this, client);
        if (info_->isEnumeration()) {
            info_->addEnumerators(this, client);
        }
    });
}

}  // namespace kelvo
