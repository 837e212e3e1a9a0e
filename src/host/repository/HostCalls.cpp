/*
 * Runs host function handles from C++: a call becomes an feval request on the virtual machine, its
 * future is awaited, and the first output is checked for presence and class before it is read.
 * Requests for a predicate or a change callback are made under a HostCodeForRepository context.
 * The two refuse functions at the end look for that context on the calling thread and throw before
 * such code starts a change or a subscription. A predicate waits for its answer before it returns,
 * while a change callback hands its wait to DeferredWork.
 */
#include "host/repository/HostCalls.hpp"

#include <stdexcept>
#include <system_error>
#include <utility>

#include "bq/i18n/String.hpp"
#include "errors/Raise.hpp"
#include "errors/TypeManagementMessages.hpp"
#include "foundation/zorbeldata/InvalidArrayTypeException.hpp"
#include "host/binding/ObjectPolicy.hpp"
#include "repository/DeferredWork.hpp"

namespace varnock::repository::internal::kx {

namespace {

[[noreturn]] void wrongResult(std::string const& function) {
    raise<TypeManagement::InvalidTypeForReturnArgument>(bq::i18n::to_ustring(function));
}

// Both contexts are built once, on first use, and then shared by all requests; their only field is
// const, so sharing between threads needs no lock.
std::shared_ptr<HostCodeForRepository const> const& contextOf(
    HostCodeForRepository::Caller caller) {
    static auto const predicate =
        std::make_shared<HostCodeForRepository const>(HostCodeForRepository::Caller::Predicate);
    static auto const callback = std::make_shared<HostCodeForRepository const>(
        HostCodeForRepository::Caller::ChangeCallback);
    return caller == HostCodeForRepository::Caller::Predicate ? predicate : callback;
}

rhu::Future<rhu::Result> request(rhu::RHU& machine, std::string const& function,
                                 rhu::RHU::Arguments const& arguments, std::uint64_t nargout,
                                 HostCodeForRepository::Caller caller) {
    // Must be in force while feval is called, hence the named local; it ends on return, before the
    // caller starts to wait.
    rhu::RequestContext::Scope const onBehalf(contextOf(caller));
    return machine.feval(function, arguments, nargout, cmddistributor::RunOptions(),
                         machine.createRequestID());
}

// The first output, when there is one that is neither missing nor empty and is of the class.
zxArray_tag const* firstOutput(rhu::Outputs const& outputs, zxClassID cls) {
    if (outputs.empty() || !outputs.front()) {
        return nullptr;
    }
    zxArray_tag const* first = outputs.front().get();
    if (zxIsEmpty(first) || zxGetClassID(first) != cls) {
        return nullptr;
    }
    return first;
}

}  // namespace

std::shared_ptr<rhu::RHU> currentMachine() {
    std::shared_ptr<rhu::RHU> machine = rhu::Factory::getCurrentLocalRHU();
    if (!machine) {
        raiseInternal<std::runtime_error>("No virtual machine is current on this thread.");
    }
    return machine;
}

void awaitDone(rhu::Future<rhu::Result>& future) {
    if (!future.valid()) {
        throw boost::future_uninitialized();
    }
    future.wait();
}

rhu::Outputs awaitOutputs(rhu::Future<rhu::Result>& future, std::string const& function) {
    awaitDone(future);
    rhu::Result result;
    try {
        result = future.get();
    } catch (foundation::zorbeldata::InvalidArrayTypeException const&) {
        wrongResult(function);
    }
    // A result without a value becomes an empty list, which firstOutput answers with nullptr, so
    // callers handle it like a missing output.
    return result ? std::move(*result) : rhu::Outputs();
}

double evaluateHandleCount(rhu::RHU& machine, std::string const& function, zxArray_tag* handle) {
    rhu::Future<rhu::Result> future = machine.feval(
        function, {handle}, 1, cmddistributor::RunOptions(), machine.createRequestID());
    rhu::Outputs const outputs = awaitOutputs(future, function);
    zxArray_tag const* count = firstOutput(outputs, zxDOUBLE_CLASS);
    if (count == nullptr) {
        wrongResult(function);
    }
    return static_cast<double const*>(zxGetData(count))[0];
}

bool FunctionHandlePredicate::operator()(ormel::ModelElement element) const {
    // The element's host object lives until the request is done and is destroyed after it.
    matrix::unique_array const object = matrix::from_zorbel(
        announceElement(element, hostClassId(ormel::ModelElement::metaClass())));
    // Drops this copy of the element before the wait; from here on the host object stands for it.
    element = ormel::ModelElement();
    rhu::Future<rhu::Result> future = request(*machine, "feval", {handle, object.get()}, 1,
                                              HostCodeForRepository::Caller::Predicate);
    rhu::Outputs const outputs = awaitOutputs(future, "feval");
    zxArray_tag const* answer = firstOutput(outputs, zxLOGICAL_CLASS);
    if (answer == nullptr) {
        wrongResult("feval");
    }
    // Only the first value counts: the answer [true false] accepts the element, [false true]
    // rejects it.
    return static_cast<unsigned char const*>(zxGetData(answer))[0] != 0;
}

GlobalChangeCallback::GlobalChangeCallback(std::shared_ptr<rhu::RHU> machine, zxArray_tag* handle)
    : machine(std::move(machine)), handle(handle) {
    intrusive_ptr_add_ref(handle);
}

// std::function copies its target, so each copy takes a reference of its own for its destructor to
// release: a callback and two copies hold three. Declaring this constructor also suppresses the
// implicit move, so a move copies too and no callback is left with a handle it doesn't own.
GlobalChangeCallback::GlobalChangeCallback(GlobalChangeCallback const& other)
    : machine(other.machine), handle(other.handle) {
    intrusive_ptr_add_ref(handle);
}

GlobalChangeCallback::~GlobalChangeCallback() {
    intrusive_ptr_release(handle);
}

void GlobalChangeCallback::operator()() const {
    auto future = std::make_shared<rhu::Future<rhu::Result>>(
        request(*machine, "feval", {handle}, 0, HostCodeForRepository::Caller::ChangeCallback));
    if (!future->valid()) {
        throw boost::future_uninitialized();
    }
    // The handle must outlive the request even when the core drops this callback meanwhile.
    intrusive_ptr_add_ref(handle);
    // Takes over the reference added just above and releases it when the last copy of the waiting
    // lambda is gone.
    std::shared_ptr<zxArray_tag> const held(handle,
                                            [](zxArray_tag* h) { intrusive_ptr_release(h); });
    // Calls wait and not get, so a failure of the host code is not rethrown here.
    auto wait = [future, held] { future->wait(); };
    // When defer declines the work, the wait happens here, before the callback returns.
    if (!DeferredWork::defer(wait)) {
        wait();
    }
}

namespace {

[[noreturn]] void refuse() {
    throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
}

// Null both when the thread has no context and when its context is of another type, so callers
// need a single test.
std::shared_ptr<HostCodeForRepository const> hostCodeForRepository() {
    return std::dynamic_pointer_cast<HostCodeForRepository const>(rhu::RequestContext::current());
}

}  // namespace

void refuseChangeFromHostCodeForRepository() {
    if (hostCodeForRepository()) {
        refuse();
    }
}

void refuseSubscriptionFromHostCodeForPredicate() {
    auto const context = hostCodeForRepository();
    // A change callback passes this test and may subscribe; only a predicate is refused.
    if (context && context->caller == HostCodeForRepository::Caller::Predicate) {
        refuse();
    }
}

}  // namespace varnock::repository::internal::kx
