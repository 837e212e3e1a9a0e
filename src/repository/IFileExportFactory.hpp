#pragma once

#include <memory>

#include "varnock/repository/FileExportType.hpp"
#include "varnock/repository/IFileExport.hpp"

namespace varnock::repository::internal {

class IMultiContextRepository;

// Makes the export jobs a repository hands out. The repositories hold one of these instead of
// knowing the exporters, which sit above them.
class IFileExportFactory {
public:
    virtual ~IFileExportFactory() = default;
    // A job whose lookups go through repository, which must outlive it; null for a type this
    // factory does not make.
    virtual std::unique_ptr<IFileExport> create(FileExportType type,
                                                IMultiContextRepository* repository) const = 0;
};

}  // namespace varnock::repository::internal
