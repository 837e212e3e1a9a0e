#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelvo/Interned.hpp"
#include "kelvo/KvsInfo.hpp"

namespace kelvo {

class KvsClass;

// A class the host learns from outside the module: the model's classes and enumerations.
struct ForeignClass {
    std::string name;
    std::vector<std::string> superclasses;
    bool enumeration = false;
    // Drops the one reference a host object holds of its native when it dies.
    void (*releaseNative)(void*) = nullptr;
};

// Everything registered with the host: packages with their classes, enumerations and functions,
// class aliases, and the order things were registered in. Registered descriptions live until the
// process ends. Safe for concurrent use.
class KvsDictionary {
public:
    enum class Kind { Class, Enumeration, Function, Alias };
    struct Entry {
        Kind kind;
        std::string name;
        friend bool operator==(Entry const&, Entry const&) = default;
    };

    // Full names are the package, a point and the short name; a full name is registered once.
    static void registerClass(std::string const& fullName, std::unique_ptr<KvsClassInfo> info);
    static void registerFunction(std::string const& fullName, std::unique_ptr<KvsMethodInfo> info);
    static void registerBuiltinClassAlias(char const* alias, char const* className);
    // Answers names nothing registered knows; the answer is asked once per name.
    static void setForeignClassResolver(
        std::function<std::optional<ForeignClass>(std::string const&)> resolver);

    // The class object of a name (alias, registered, builtin or foreign), defined on first use;
    // null when nothing has that name.
    static KvsClass* findClass(std::string const& name, KvsClient* client = nullptr);
    // The same by interned name, without alias resolution's text lookups once the class is known.
    static KvsClass* findClassById(internal::InternedId name, KvsClient* client = nullptr);
    static KvsClassInfo* findClassInfo(std::string const& name);
    static KvsMethodInfo* findFunction(std::string const& fullName);
    // The full name an alias names, or the name itself.
    static std::string resolveAlias(std::string const& name);
    static bool hasPackage(std::string const& name);
    // Full names of a package's members in registration order.
    static std::vector<std::string> packageMembers(std::string const& package);
    static std::vector<Entry> registrationLog();
};

}  // namespace kelvo
