#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ormel/meta/Class.hpp"
#include "target/Data.hpp"
#include "target/Object.hpp"
#include "varnock/Api.hpp"
#include "varnock/foundation/utils/Uuid.hpp"
#include "varnock/repository/AddOptions.hpp"
#include "varnock/repository/DataSource.hpp"
#include "varnock/repository/FileExportType.hpp"
#include "varnock/repository/IFileExport.hpp"
#include "varnock/repository/RemoveOptions.hpp"
#include "varnock/utilities/types/Variant.hpp"

namespace varnock::repository::query {
class ElementQuery;
}

namespace varnock::repository {

// The repository of target descriptions: creates, adds, finds, removes and restores target
// objects across the data layers.
class VARNOCK_REPOSITORY_API ITargetRepository {
public:
    virtual target::Data create(ormel::meta::Class const& cls) = 0;
    virtual target::Data create(ormel::meta::Class const& cls,
                                std::vector<utilities::types::Variant> const& arguments) = 0;
    virtual std::vector<target::Object> add(std::vector<target::Object> const& objects,
                                            AddOptions options) = 0;
    virtual std::vector<target::Object> get(ormel::meta::Class cls) const = 0;
    virtual std::vector<target::Object> get(query::ElementQuery query) const = 0;
    virtual target::Object get(ormel::meta::Class cls, std::u16string id) const = 0;
    virtual std::vector<target::Object> get(
        ormel::meta::Class cls, std::vector<utilities::types::Variant> const& arguments) const = 0;
    // Appends the associated objects to the caller's vector when IncludeAssociations is set.
    virtual void remove(std::vector<target::Object>& objects, RemoveOptions const& options) = 0;
    virtual void remove(std::vector<foundation::utils::Uuid>& ids,
                        RemoveOptions const& options) = 0;
    virtual void restore() = 0;
    virtual void restore(DataSource source) = 0;
    // Empty for every type without an export.
    virtual std::unique_ptr<IFileExport> getFileExport(FileExportType type) = 0;
    virtual ~ITargetRepository() = default;
};

}  // namespace varnock::repository
