/*
 * Carries the host's calls on a target repository object over to the native repository. Class
 * names become metaclasses, option and query objects are checked and unpacked, and function
 * handles become predicates that run on the current virtual machine. Calls with name-value pairs
 * arrive through ClassNameVariadicMethod, which reads the raw arguments and then calls the
 * matching wrapper overload. CreateTargetRepository makes the object itself and places a
 * GuardedRepository between the wrapper and the repository it creates.
 */
#include "host/repository/TargetRepositoryWrapper.hpp"

#include <stdexcept>

#include "errors/InternalErrors.hpp"
#include "errors/Raise.hpp"
#include "host/repository/FunctionHandlePredicate.hpp"
#include "host/repository/GuardedRepository.hpp"
#include "host/repository/HostCall.hpp"
#include "host/repository/HostCodeForRepository.hpp"
#include "kelvo/BindingRegistry.hpp"
#include "kelvo/CallScope.hpp"
#include "kelvo/Interned.hpp"
#include "kelvo/factory/Marshaler.hpp"
#include "quenby/String.hpp"
#include "varnock/errors/Exception.hpp"
#include "varnock/errors/QueryAPIMessages.hpp"
#include "varnock/foundation/utils/Uuid.hpp"
#include "varnock/repository/createTargetRepository.hpp"
#include "varnock/utilities/kx/VariadicArgumentMethod.hpp"
#include "varnock/utilities/ormel/Conversions.hpp"

namespace varnock::repository::internal::kx {

namespace {

// The methods here that take a class name resolve it through this function, so they share the
// "target." prefix and fail alike on a bad name.
ormel::meta::Class classNamed(std::u16string const& name) {
    return utilities::ormel::Conversions::getMetaClassFromString(name, u"target.");
}

using kelvo::factory::impl::validateSelfPointer;

// create and get with name-value pairs: self, the class name, then the pairs. They differ only in
// what they ask of the wrapper and what they hand back.
template <class Result,
          Result (ITargetRepositoryWrapper::*Call)(std::u16string, std::vector<Variant> const&)>
class ClassNameVariadicMethod : public utilities::kx::VariadicArgumentMethod {
public:
    using VariadicArgumentMethod::VariadicArgumentMethod;
    void invoke(kelvo::KvsClient*, int& nlhs, kelvo::KvsValue* out, int nrhs,
                kelvo::KvsValue const* in) override {
        kelvo::CallScope const call;
        // Null until the result is written, so a call that throws leaves no stale array behind.
        out[0].array = nullptr;
        nlhs = 1;
        std::u16string className;
        // in[0] is self, so the class name is the second raw argument.
        Quenby::String::getScalarText(in[1].array, className, false);
        std::vector<Variant> arguments;
        extractArguments(arguments, nrhs, in);
        auto* self = kelvo::factory::Marshaler<kelvo::factory::HandlePolicy>::FromM<
            ITargetRepositoryWrapper*>(in[0]);
        // Must come before the call through the member pointer, which dereferences self. The class
        // name and the pairs have been read by then, so a failure in them is reported ahead of a
        // bad self.
        validateSelfPointer(self);
        // Call is fixed by the template argument, which picks the overload that takes a vector of
        // Variant; Result selects the matching conversion for the output.
        kelvo::factory::ArgumentTraits<Result>::write((self->*Call)(className, arguments), out[0]);
    }
};

using CreateVariadicMethod =
    ClassNameVariadicMethod<target::Data, &ITargetRepositoryWrapper::create>;
using GetVariadicMethod =
    ClassNameVariadicMethod<std::vector<target::Object>, &ITargetRepositoryWrapper::get>;

}  // namespace

// Registers the forms of create and get whose number of arguments varies; both share one invoke
// and differ in the wrapper method and the declared output type.
void addVariadicMethods(kelvo::KvsClass* cls) {
    cls->addMethod(new CreateVariadicMethod(cls, "create", {"any"}, {"target.Data"}));
    cls->addMethod(new GetVariadicMethod(cls, "get", {"any"}, {"target.Object"}));
}

TargetRepositoryWrapper::~TargetRepositoryWrapper() = default;

target::Data TargetRepositoryWrapper::create(std::u16string className) {
    return repository->create(classNamed(className));
}

target::Data TargetRepositoryWrapper::create(std::u16string className,
                                             std::vector<Variant> const& arguments) {
    return repository->create(classNamed(className), arguments);
}

std::vector<target::Object> TargetRepositoryWrapper::add(std::vector<target::Object> objects) {
    return repository->add(objects, AddOptions());
}

std::vector<target::Object> TargetRepositoryWrapper::add(std::vector<target::Object> objects,
                                                         IAddOptionsWrapper* options) {
    // The options come from the host as a raw pointer, so they are checked before the dereference
    // below.
    validateSelfPointer(options);
    return repository->add(objects, *options->getOptions());
}

std::vector<target::Object> TargetRepositoryWrapper::get(std::u16string className) {
    return get(classNamed(className));
}

std::vector<target::Object> TargetRepositoryWrapper::get(ormel::meta::Class cls) {
    return repository->get(cls);
}

std::vector<target::Object> TargetRepositoryWrapper::get(std::u16string className,
                                                         IElementQueryWrapper* query) {
    validateSelfPointer(query);
    // The class name given to this call replaces whatever class the query object carries.
    return getByElementQuery(*query->getElementQuery(), classNamed(className));
}

std::vector<target::Object> TargetRepositoryWrapper::get(std::u16string className,
                                                         kelvo::factory::zxArrayProxy& handle) {
    return get(classNamed(className), handle);
}

std::vector<target::Object> TargetRepositoryWrapper::get(
    ormel::meta::Class cls, kelvo::factory::zxArrayProxy& handle) const {
    zxArray_tag* const array = handle.get();
    // Null is tested first, so zxGetClassID sees only a real array. Anything but a function handle
    // is refused before a machine is looked up or the repository is asked.
    if (array == nullptr || zxGetClassID(array) != zxFUNCTION_CLASS) {
        throw Exception<targetrepository::QueryAPI::InvalidGetQuery>();
    }
    // The handle is the caller's and lives as long as this call.
    query::ElementQuery const query(cls, query::Query<ormel::ModelElement>(FunctionHandlePredicate(
                                             HostCall::currentMachine(), array)));
    // The predicate only borrows the handle, so the query must not be kept beyond this call.
    return getByElementQuery(query);
}

std::vector<target::Object> TargetRepositoryWrapper::getByElementQuery(
    query::ElementQuery const& query) const {
    return repository->get(query);
}

std::vector<target::Object> TargetRepositoryWrapper::getByElementQuery(
    query::ElementQuery const& query, ormel::meta::Class cls) const {
    // Works on a copy because the query belongs to the host's query object: setting the class
    // there would change it for later calls, and the same query can be used with class A and then
    // with class B.
    query::ElementQuery own = query;
    own.setQueryClass(std::move(cls));
    return repository->get(std::move(own));
}

target::Object TargetRepositoryWrapper::get(std::u16string className, std::u16string id) {
    return repository->get(classNamed(className), id);
}

std::vector<target::Object> TargetRepositoryWrapper::get(std::u16string className,
                                                         std::vector<Variant> const& arguments) {
    return repository->get(classNamed(className), arguments);
}

void TargetRepositoryWrapper::remove(std::vector<target::Object> objects,
                                     IRemoveOptionsWrapper* options) {
    validateSelfPointer(options);
    repository->remove(objects, *options->getOptions());
}

void TargetRepositoryWrapper::remove(std::vector<std::u16string> classNames,
                                     std::vector<std::u16string> ids,
                                     IRemoveOptionsWrapper* options) {
    validateSelfPointer(options);
    std::vector<foundation::utils::Uuid> identities;
    identities.reserve(classNames.size());
    // A single class name applies to all ids: one name with ids x, y and z gives three identities,
    // and with no ids it gives none.
    if (classNames.size() == 1) {
        ormel::meta::Class const cls = classNamed(classNames.front());
        for (std::u16string const& id : ids) {
            identities.emplace_back(cls, id);
        }
    } else {
        // Otherwise names and ids pair up by position, so each name needs an id. Two names with
        // one id raise the error; two names with three ids give two identities and the third id is
        // not used. No names at all give an empty list, whatever the ids.
        if (ids.size() < classNames.size()) {
            raiseInternal<std::invalid_argument>(internal_errors::FewerIdsThanClassNames);
        }
        for (std::size_t i = 0; i < classNames.size(); ++i) {
            identities.emplace_back(classNamed(classNames[i]), ids[i]);
        }
    }
    // Copies the record, so a flag set on the host's options object while the remove runs does not
    // reach it.
    RemoveOptions const removeOptions = *options->getOptions();
    repository->remove(identities, removeOptions);
}

void TargetRepositoryWrapper::restore() {
    repository->restore();
}

void TargetRepositoryWrapper::restore(DataSource source) {
    repository->restore(source);
}

IFileExportWrapper* TargetRepositoryWrapper::getFileExport(FileExportType type) {
    std::shared_ptr<IFileExport> job = repository->getFileExport(type);
    // Raises an error for a type without an export, so no wrapper is built around a null job.
    if (!job) {
        raiseInternal<std::invalid_argument>(internal_errors::NoFileExportOfType);
    }
    return new FileExportWrapper(job);
}

void CreateTargetRepository::defineSignature(kelvo::KvsMethodSignature* signature) {
    signature->setOutputType(
        kelvo::internal::makeInterned("varnock.internal.repository.TargetRepository scalar"));
    signature->addInputType(kelvo::internal::makeInterned("logical scalar"), true);
}

void CreateTargetRepository::invoke(int& nlhs, kelvo::KvsValue* out, int nrhs,
                                    kelvo::KvsValue const* in) const {
    nlhs = 1;
    // Comes before the repository is created, so a refused call leaves nothing to undo.
    HostCodeForRepository::refuseExclusive();
    // The argument is optional: nrhs is tested first so that in[0] is not read when there is none.
    // No argument means false, and a nonzero value means true.
    bool const protect = nrhs >= 1 && in[0].value != 0;
    std::unique_ptr<kelvo::factory::full::Wrappable> wrapper(new TargetRepositoryWrapper(
        std::make_shared<GuardedRepository>(varnock::repository::createTargetRepository(protect))));
    out[0].array = kelvo::factory::basic::BindingRegistry::announce(
        wrapper.get(), kelvo::internal::makeInterned(
                           kelvo::factory::HandleTraits<ITargetRepositoryWrapper>::className()));
    // The wrapper is released only once announce has succeeded; until then an exception deletes it
    // together with the new repository.
    wrapper.release();
}

}  // namespace varnock::repository::internal::kx
