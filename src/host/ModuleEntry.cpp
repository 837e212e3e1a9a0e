#include "host/ModuleEntry.hpp"

#include "host/binding/Enumerations.hpp"
#include "host/repository/AddOptionsWrapper.hpp"
#include "host/repository/FileExportWrapper.hpp"
#include "host/repository/RemoveOptionsWrapper.hpp"
#include "host/repository/TargetRepositoryWrapper.hpp"
#include "kelvo/KvsDictionary.hpp"
#include "varnock/utilities/kx/Package.hpp"

namespace {

using namespace varnock::repository::internal::kx;
using varnock::utilities::kx::Package;

template <class W>
using NoFactory = W* (*)();

}  // namespace

void ZBInitialize_varnock_repository() {
    Package("varnock.internal.repository")
        .addClass<IAddOptionsWrapper>("AddOptions", &createAddOptionsWrapper)
        .addEnumeration<DataSourceWrapper>("DataSource")
        .addClass<IFileExportWrapper, NoFactory<IFileExportWrapper>>("FileExport", nullptr)
        .addEnumeration<FileExportTypeWrapper>("FileExportType")
        .addClass<IRemoveOptionsWrapper>("RemoveOptions", &createRemoveOptionsWrapper)
        .addClass<ITargetRepositoryWrapper, NoFactory<ITargetRepositoryWrapper>>("TargetRepository",
                                                                                 nullptr)
        .addFunction<CreateTargetRepository>("createTargetRepository");
    Package("targetrepository").addFunction<CreateTargetRepository>("create");

    using kelvo::KvsDictionary;
    KvsDictionary::registerBuiltinClassAlias("targetrepository.AddOptions",
                                             "varnock.internal.repository.AddOptions");
    KvsDictionary::registerBuiltinClassAlias("targetrepository.DataSource",
                                             "varnock.internal.repository.DataSource");
    KvsDictionary::registerBuiltinClassAlias("targetrepository.FileExport",
                                             "varnock.internal.repository.FileExport");
    KvsDictionary::registerBuiltinClassAlias("targetrepository.FileExportType",
                                             "varnock.internal.repository.FileExportType");
    KvsDictionary::registerBuiltinClassAlias("targetrepository.RemoveOptions",
                                             "varnock.internal.repository.RemoveOptions");
    KvsDictionary::registerBuiltinClassAlias("targetrepository.TargetRepository",
                                             "varnock.internal.repository.TargetRepository");
}

void ZBTerminate_varnock_repository() {}
