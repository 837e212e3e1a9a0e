#pragma once

// The module's two host enumerations, DataSource and FileExportType, and how their values cross.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "kelvo/KvsValue.hpp"
#include "kelvo/factory/Marshaler.hpp"
#include "kelvo/factory/Members.hpp"
#include "varnock/repository/DataSource.hpp"
#include "varnock/repository/FileExportType.hpp"

namespace varnock::repository::internal::kx {

inline constexpr char const* dataSourceClassName = "varnock.internal.repository.DataSource";
inline constexpr char const* fileExportTypeClassName = "varnock.internal.repository.FileExportType";

// Registration tags: the native enumeration and its enumerators in order.
struct DataSourceWrapper {
    using Enum = DataSource;
    static std::vector<std::pair<char const*, DataSource>> enumerators() {
        return {{"ZorbelInstall", DataSource::ZorbelInstall},
                {"UserInstall", DataSource::UserInstall},
                {"Session", DataSource::Session},
                {"TargetRepositoryLegacy", DataSource::TargetRepositoryLegacy}};
    }
};

struct FileExportTypeWrapper {
    using Enum = FileExportType;
    static std::vector<std::pair<char const*, FileExportType>> enumerators() {
        return {{"Zorbel", FileExportType::Zorbel}};
    }
};

// The int32 value of an enumeration argument. Only a non-empty object of exactly that class whose
// part holds an int32 value has one; anything else is refused with the host's InvalidArgument for
// its position, since reading it would run past the array, take another enumeration's value or
// convert a real that has no int32 value. Whether the value is an enumerator is not checked here.
std::int32_t readEnumerationValue(zxArray_tag const* value, char const* className,
                                  std::size_t position);

// A new enumeration object of the class holding the value.
zxArray_tag* makeEnumerationObject(char const* className, std::int32_t value);

}  // namespace varnock::repository::internal::kx

namespace kelvo::factory {

template <>
struct ArgumentTraits<varnock::repository::DataSource> {
    static varnock::repository::DataSource read(KvsValue const& slot, std::size_t position) {
        return static_cast<varnock::repository::DataSource>(
            varnock::repository::internal::kx::readEnumerationValue(
                slot.array, varnock::repository::internal::kx::dataSourceClassName, position));
    }
};

template <>
struct ArgumentTraits<varnock::repository::FileExportType> {
    static varnock::repository::FileExportType read(KvsValue const& slot, std::size_t position) {
        return static_cast<varnock::repository::FileExportType>(
            varnock::repository::internal::kx::readEnumerationValue(
                slot.array, varnock::repository::internal::kx::fileExportTypeClassName, position));
    }
};

namespace impl {

template <>
struct PropertyValueTraits<varnock::repository::DataSource> {
    static char const* typeName() { return varnock::repository::internal::kx::dataSourceClassName; }
    static KvsValue toHost(varnock::repository::DataSource value);
    static varnock::repository::DataSource fromHost(KvsValue slot) {
        return ArgumentTraits<varnock::repository::DataSource>::read(slot, 1);
    }
    static void release(KvsValue& slot);
};

}  // namespace impl

}  // namespace kelvo::factory
