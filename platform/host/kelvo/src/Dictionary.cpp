/*
 * Keeps the process-wide tables of registered classes, functions and aliases, and creates class
 * objects from them on demand. A lookup resolves the alias, then tries existing class objects,
 * registered descriptions and finally the foreign class resolver, remembering names the resolver
 * does not know. One mutex guards these tables and is released before a class is defined or the
 * resolver runs, since both may come back here. Lookups by interned name go through a separate
 * cache with its own reader-writer lock.
 */
#include "kelvo/KvsDictionary.hpp"

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <unordered_map>

#include "Int32Part.hpp"
#include "kelvo/Errors.hpp"
#include "kelvo/KvsClass.hpp"
#include "kelvo/KvsInterface.hpp"
#include "kelvo/KvsMethodSignature.hpp"
#include "kelvo/ObjectArrays.hpp"
#include "zx/Array.hpp"

namespace kelvo {

namespace {

// The builtin "int32" constructor: gives the object under construction (out[0]) an int32 part
// holding the value of the first input.
class Int32Constructor : public KvsMethodInfo {
public:
    // The signature is created here and released in the destructor, so it lives exactly as long as
    // this description.
    Int32Constructor() : signature_(KvsMethodSignature::createMethodSignature()) {
        signature_->addInputType(internal::makeInterned("double"));
        signature_->setOutputType(internal::makeInterned("int32"));
    }
    ~Int32Constructor() override { signature_->release(); }

    char const* getName() const override { return "int32"; }
    KvsMethodSignature* getMethodSignature() const override { return signature_; }
    void invoke(KvsClient*, int&, KvsValue* out, int nrhs, KvsValue const* in) override {
        // A missing input or a null array counts as 0.
        double const value = nrhs > 0 && in[0].array != nullptr ? zxGetScalarValue(in[0].array) : 0;
        KvsInterfacePtr const element = omGetArrayElement(out[0].array, 0);
        if (element) {
            element->setUnderlyingArray(detail::makeInt32Part(value));
        }
    }

private:
    KvsMethodSignature* signature_;
};

// "a.b.C" gives "a.b"; a name without a point gives the empty string.
std::string packageOf(std::string const& fullName) {
    auto const point = fullName.rfind('.');
    return point == std::string::npos ? std::string() : fullName.substr(0, point);
}

// Apart from byId, which has byIdMutex, the tables are guarded by mutex. It is not recursive, so a
// function holding it must not call one that locks it again.
struct State {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<KvsClassInfo>> classInfos;
    std::map<std::string, std::unique_ptr<KvsMethodInfo>> functions;
    std::map<std::string, std::string> aliases;
    // Filled on first lookup, while classInfos is filled at registration. Entries are held by
    // pointer, so the raw pointers handed out survive later insertions.
    std::map<std::string, std::unique_ptr<KvsClass>> classes;
    std::map<std::string, std::vector<std::string>> packages;
    // Names the resolver had no answer for, so that it is not asked again.
    std::set<std::string> unknown;
    std::vector<KvsDictionary::Entry> log;
    std::function<std::optional<ForeignClass>(std::string const&)> resolver;
    // Class objects by the interned name they were asked for (aliases included).
    std::shared_mutex byIdMutex;
    std::unordered_map<internal::InternedId, KvsClass*> byId;

    // Runs while state() is still initialising its static, so nothing called from here may use the
    // dictionary. The two classes have no description and therefore do not show up in classInfos
    // or the log.
    State() {
        auto int32 = std::make_unique<KvsClass>("int32", nullptr);
        int32->addMethod(new Int32Constructor);
        classes.emplace("int32", std::move(int32));
        classes.emplace("zorbel.mixin.Heterogeneous",
                        std::make_unique<KvsClass>("zorbel.mixin.Heterogeneous", nullptr));
    }
};

// Never destroyed: descriptions and class objects live until the process ends.
State& state() {
    static State* instance = new State;
    return *instance;
}

// Classes, functions and aliases share one name space. The caller must hold the mutex until its
// own insertion is done, or two threads could both find the name free.
void checkFree(State& s, std::string const& fullName) {
    if (s.classInfos.count(fullName) != 0 || s.functions.count(fullName) != 0 ||
        s.aliases.count(fullName) != 0) {
        raiseHostError<Invoke::AlreadyRegistered>(fullName);
    }
}

void record(State& s, KvsDictionary::Kind kind, std::string const& fullName) {
    s.packages[packageOf(fullName)].push_back(fullName);
    s.log.push_back({kind, fullName});
}

}  // namespace

void KvsDictionary::registerClass(std::string const& fullName, std::unique_ptr<KvsClassInfo> info) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    checkFree(s, fullName);
    // Read before info is moved into the table.
    Kind const kind = info->isEnumeration() ? Kind::Enumeration : Kind::Class;
    s.classInfos.emplace(fullName, std::move(info));
    record(s, kind, fullName);
}

void KvsDictionary::registerFunction(std::string const& fullName,
                                     std::unique_ptr<KvsMethodInfo> info) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    checkFree(s, fullName);
    s.functions.emplace(fullName, std::move(info));
    record(s, Kind::Function, fullName);
}

void KvsDictionary::registerBuiltinClassAlias(char const* alias, char const* className) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    checkFree(s, alias);
    s.aliases.emplace(alias, className);
    // Logged directly instead of through record(), so an alias is not listed as a package member.
    s.log.push_back({Kind::Alias, alias});
}

void KvsDictionary::setForeignClassResolver(
    std::function<std::optional<ForeignClass>(std::string const&)> resolver) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.resolver = std::move(resolver);
}

// Follows one step only: the result is not looked up as an alias again. It takes the mutex itself,
// so it has to be called before the caller locks.
std::string KvsDictionary::resolveAlias(std::string const& name) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    auto const found = s.aliases.find(name);
    return found == s.aliases.end() ? name : found->second;
}

KvsClass* KvsDictionary::findClass(std::string const& name, KvsClient* client) {
    State& s = state();
    std::string const full = resolveAlias(name);
    KvsClass* cls = nullptr;
    std::function<std::optional<ForeignClass>(std::string const&)> resolver;
    {
        std::lock_guard lock(s.mutex);
        if (auto const found = s.classes.find(full); found != s.classes.end()) {
            // Only picked out here; its definition waits until the lock is released.
            cls = found->second.get();
        } else if (auto const info = s.classInfos.find(full); info != s.classInfos.end()) {
            // Registered descriptions are tried before the unknown names, so a class registered
            // after a failed lookup is still found.
            cls = s.classes.emplace(full, std::make_unique<KvsClass>(full, info->second.get()))
                      .first->second.get();
        } else if (s.unknown.count(full) != 0 || !s.resolver || full.empty()) {
            return nullptr;
        } else {
            // Copied so that it can be called after unlocking, even if another thread replaces it
            // meanwhile.
            resolver = s.resolver;
        }
    }
    if (cls == nullptr) {
        // The resolver may look things up itself, so it runs without the lock.
        std::optional<ForeignClass> const foreign = resolver(full);
        std::lock_guard lock(s.mutex);
        // Another thread may have added the class while the resolver ran; its object is used so
        // that the name keeps a single class object.
        if (auto const found = s.classes.find(full); found != s.classes.end()) {
            return found->second.get();
        }
        if (!foreign) {
            s.unknown.insert(full);
            return nullptr;
        }
        auto made = std::make_unique<KvsClass>(full, nullptr);
        for (std::string const& super : foreign->superclasses) {
            made->addSuperclass(internal::makeInterned(super), 0, 0, 1);
        }
        if (foreign->enumeration) {
            // Makes a foreign enumeration conform to int32, as if it had listed that superclass
            // itself.
            made->addSuperclass(internal::makeInterned("int32"), 0, 0, 1);
        }
        made->setForeign(foreign->releaseNative);
        // Without a description there is nothing to define, so ensureDefined() is not needed.
        return s.classes.emplace(full, std::move(made)).first->second.get();
    }
    // The description may look up other classes while defining this one, which would deadlock if
    // the mutex were still held.
    cls->ensureDefined(client);
    return cls;
}

KvsClass* KvsDictionary::findClassById(internal::InternedId name, KvsClient* client) {
    State& s = state();
    KvsClass* cls = nullptr;
    {
        std::shared_lock lock(s.byIdMutex);
        if (auto const found = s.byId.find(name); found != s.byId.end()) {
            cls = found->second;
        }
    }
    if (cls != nullptr) {
        cls->ensureDefined(client);
        return cls;
    }
    cls = findClass(internal::nameOf(name), client);
    // A failed lookup is not cached here, so a class registered later can still be found under
    // this id.
    if (cls != nullptr) {
        std::unique_lock lock(s.byIdMutex);
        s.byId.emplace(name, cls);
    }
    return cls;
}

KvsClassInfo* KvsDictionary::findClassInfo(std::string const& name) {
    State& s = state();
    // Resolved before locking, because resolveAlias() locks the same mutex.
    std::string const full = resolveAlias(name);
    std::lock_guard lock(s.mutex);
    auto const found = s.classInfos.find(full);
    return found == s.classInfos.end() ? nullptr : found->second.get();
}

// Takes the full name as registered; aliases are not resolved.
KvsMethodInfo* KvsDictionary::findFunction(std::string const& fullName) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    auto const found = s.functions.find(fullName);
    return found == s.functions.end() ? nullptr : found->second.get();
}

bool KvsDictionary::hasPackage(std::string const& name) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.packages.count(name) != 0;
}

// Gives a copy in registration order, empty for an unknown package.
std::vector<std::string> KvsDictionary::packageMembers(std::string const& package) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    auto const found = s.packages.find(package);
    return found == s.packages.end() ? std::vector<std::string>() : found->second;
}

std::vector<KvsDictionary::Entry> KvsDictionary::registrationLog() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.log;
}

}  // namespace kelvo
