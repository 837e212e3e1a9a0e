/*
 * Registers the repository's classes, enumerations and functions with the host when the module is
 * initialised. Packages under varnock.internal carry the classes; the targetrepository packages
 * register functions again under shorter names, and class aliases give the classes their names
 * there. Wrapper types and functions come from the included headers, so this code only binds them
 * to names. A class added here needs its package entry and, to be reachable under
 * targetrepository, an alias as well.
 */
#include "host/ModuleEntry.hpp"

#include "host/binding/Enumerations.hpp"
#include "host/helpers/HardwareImplementationWrapper.hpp"
#include "host/query/ConditionWrapper.hpp"
#include "host/query/ElementQueryWrapper.hpp"
#include "host/query/PropertyConditionFunction.hpp"
#include "host/query/Where.hpp"
#include "host/repository/AddOptionsWrapper.hpp"
#include "host/repository/FileExportWrapper.hpp"
#include "host/repository/RemoveOptionsWrapper.hpp"
#include "host/repository/SubscriptionWrapper.hpp"
#include "host/repository/TargetRepositoryWrapper.hpp"
#include "kelvo/KvsDictionary.hpp"
#include "varnock/utilities/kx/Package.hpp"

namespace {

using namespace varnock::repository::internal::kx;
using varnock::repository::subscribe::kx::ISubscriptionWrapper;
using varnock::repository::subscribe::kx::SubscribeToGlobalChanges;
using varnock::utilities::kx::Package;

// Spells out the factory type for addClass where nullptr is passed, since a bare nullptr would not
// tell the function-pointer type.
template <class W>
using NoFactory = W* (*)();

}  // namespace

void ZBInitialize_varnock_repository() {
    // AddOptions and RemoveOptions come with a creating function; FileExport, Subscription and
    // TargetRepository are registered without one.
    Package("varnock.internal.repository")
        .addClass<IAddOptionsWrapper>("AddOptions", &createAddOptionsWrapper)
        .addEnumeration<DataSourceWrapper>("DataSource")
        .addClass<IFileExportWrapper, NoFactory<IFileExportWrapper>>("FileExport", nullptr)
        .addEnumeration<FileExportTypeWrapper>("FileExportType")
        .addClass<IRemoveOptionsWrapper>("RemoveOptions", &createRemoveOptionsWrapper)
        .addClass<ISubscriptionWrapper, NoFactory<ISubscriptionWrapper>>("Subscription", nullptr)
        .addClass<ITargetRepositoryWrapper, NoFactory<ITargetRepositoryWrapper>>("TargetRepository",
                                                                                 nullptr)
        .addFunction<CreateTargetRepository>("createTargetRepository")
        .addFunction<SubscribeToGlobalChanges>("subscribeToGlobalChanges");
    // Binds the same type as createTargetRepository above, so both names lead to one
    // implementation.
    Package("targetrepository").addFunction<CreateTargetRepository>("create");
    Package("varnock.internal.repository.query")
        .addClass<IElementQueryWrapper, NoFactory<IElementQueryWrapper>>("ElementQuery", nullptr)
        .addClass<IConditionWrapper, NoFactory<IConditionWrapper>>("Condition", nullptr)
        .addFunction<Where>("where")
        .addFunction<PropertyConditionFunction<Is>>("is")
        .addFunction<PropertyConditionFunction<IsNot>>("isNot");
    // Adds the functions only: Condition and ElementQuery are not registered a second time but
    // aliased below.
    Package("targetrepository.query")
        .addFunction<Where>("where")
        .addFunction<PropertyConditionFunction<Is>>("is")
        .addFunction<PropertyConditionFunction<IsNot>>("isNot");
    Package("varnock.internal.repository.helpers")
        .addClass<IHardwareImplementationWrapper>("HardwareImplementation",
                                                  &createHardwareImplementationWrapper);

    using kelvo::KvsDictionary;
    // The first text is the additional name, the second the registered one. The second must equal
    // package name, dot and class name as given above, and the compiler cannot check these
    // strings: "DataSource" in "varnock.internal.repository" gives
    // "varnock.internal.repository.DataSource". Subscription gets no alias and keeps its internal
    // name alone.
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
    KvsDictionary::registerBuiltinClassAlias(
        "targetrepository.helpers.HardwareImplementation",
        "varnock.internal.repository.helpers.HardwareImplementation");
    KvsDictionary::registerBuiltinClassAlias("targetrepository.query.Condition",
                                             "varnock.internal.repository.query.Condition");
    KvsDictionary::registerBuiltinClassAlias("targetrepository.query.ElementQuery",
                                             "varnock.internal.repository.query.ElementQuery");
}

// Withdraws nothing: the registrations made at initialisation are left in place here.
void ZBTerminate_varnock_repository() {}
