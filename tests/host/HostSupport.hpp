#pragma once

// Plays the host for the module in tests: one set of host locations in a scratch folder for the
// test process, the model's classes known to the class system, the module loaded once, and small
// helpers to make host values and read results.

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bq/i18n/String.hpp"
#include "foundation/core/except/IException.hpp"
#include "host/ModuleEntry.hpp"
#include "kelvo/Interned.hpp"
#include "kelvo/KvsInterface.hpp"
#include "kelvo/ObjectArrays.hpp"
#include "kelvo/bridge/ModelClasses.hpp"
#include "kelvo/driver/HostDriver.hpp"
#include "ormel/ModelElement.hpp"
#include "services/ZorbelRoot.hpp"
#include "services/io/uout.hpp"
#include "settings/core/PreferencesDirectory.hpp"
#include "support/TempFolder.hpp"
#include "target/Object.hpp"
#include "zx/Array.hpp"

namespace host {

namespace fs = std::filesystem;
namespace driver = kelvo::driver;
using driver::Array;

inline constexpr char const* repositoryFunction =
    "varnock.internal.repository.createTargetRepository";
inline constexpr char const* addOptionsClass = "varnock.internal.repository.AddOptions";
inline constexpr char const* removeOptionsClass = "varnock.internal.repository.RemoveOptions";
inline constexpr char const* dataSourceClass = "varnock.internal.repository.DataSource";
inline constexpr char const* exportTypeClass = "varnock.internal.repository.FileExportType";

// The host of the test process, set up on first use.
class Host {
public:
    static Host& get() {
        static Host instance;
        return instance;
    }

    fs::path root() const { return folder.root / "zorbel"; }
    fs::path preferences() const { return folder.root / "prefs"; }
    fs::path userFile() const { return preferences() / "Varnock/userregistrations.xml"; }
    fs::path scratch() const { return folder.root / "scratch"; }

private:
    Host() {
        svSetZorbelRoot(root().string());
        settings::core::setPreferencesDirectoryUStr(preferences().u16string());
        fs::create_directories(scratch());
        kelvo::bridge::installModelClasses();
        ZBInitialize_varnock_repository();
    }

    support::TempFolder folder{"host"};
};

// Every test of a process runs with the host set up.
class HostEnvironment : public ::testing::Environment {
public:
    void SetUp() override { Host::get(); }
};

inline ::testing::Environment* const hostEnvironment =
    ::testing::AddGlobalTestEnvironment(new HostEnvironment);

inline Array text(std::u16string const& value) {
    return Array(zxCreateCharMatrix(1, value.size(), value));
}

inline Array logical(bool value) {
    return Array(zxCreateLogicalScalar(value));
}

inline Array number(double value) {
    return Array(zxCreateDoubleScalar(value));
}

// A repository host object, as host code gets one.
inline Array repository(bool protect = false) {
    Host::get();
    if (!protect) {
        return driver::callFunction(repositoryFunction, {});
    }
    Array const flag = logical(true);
    return driver::callFunction(repositoryFunction, {flag.get()});
}

// An enumerator's member object, borrowed.
inline zxArray_tag* enumerator(char const* enumeration, char const* name) {
    return driver::enumerator(enumeration, name);
}

// AddOptions for the layer, quiet unless told otherwise.
inline Array addOptions(char const* source = "Session", bool quiet = true) {
    Array options = driver::construct(addOptionsClass);
    driver::setProperty(options.get(), "DataSource", enumerator(dataSourceClass, source));
    driver::setProperty(options.get(), "SuppressOutput", logical(quiet).get());
    return options;
}

inline Array removeOptions(bool includeAssociations = false) {
    Array options = driver::construct(removeOptionsClass);
    driver::setProperty(options.get(), "IncludeAssociations", logical(includeAssociations).get());
    driver::setProperty(options.get(), "SuppressOutput", logical(true).get());
    return options;
}

// "catalog:name" of a message failure, "internal: text" of another, "none" when nothing failed.
inline std::string raised(std::function<void()> const& action) {
    try {
        action();
    } catch (foundation::core::except::IMsgIDException const& e) {
        return e.GetID();
    } catch (std::exception const& e) {
        return std::string("internal: ") + e.what();
    }
    return "none";
}

// The host object at position i.
inline kelvo::KvsInterface* hostObject(zxArray_tag const* objects, std::size_t i = 0) {
    return omGetArrayElement(objects, i).get();
}

// The model element bound to element i, as a handle of H.
template <class H>
H element(zxArray_tag const* objects, std::size_t i = 0) {
    void* native = driver::boundObject(objects, i, "ormel.ModelElement");
    return H(ormel::ModelElement(static_cast<ormel::ModelElementImpl*>(native)));
}

// One object array holding element 0 of each array, its class settled as the host does.
inline Array objectArray(std::vector<zxArray_tag*> const& singles) {
    Array list(omCreateKELVOMatrix(1, singles.size(),
                                   kelvo::internal::makeInterned("zorbel.mixin.Heterogeneous")));
    for (std::size_t i = 0; i < singles.size(); ++i) {
        omSetArrayElement(list.get(), i, hostObject(singles[i]));
    }
    omSetClassOfHeterogeneousArray(list.get());
    return list;
}

inline std::u16string chars(zxArray_tag const* value) {
    return zxGetChars(value);
}

inline std::int32_t enumerationValue(zxArray_tag const* value) {
    zxArray_tag const* underlying = omGetUnderlyingArray(value);
    return underlying == nullptr ? -1 : static_cast<std::int32_t>(zxGetScalarValue(underlying));
}

}  // namespace host
