#include "host/repository/FunctionHandlePredicate.hpp"

#include "host/binding/ObjectPolicy.hpp"
#include "host/repository/HostCall.hpp"
#include "host/repository/HostCodeForRepository.hpp"
#include "zx/Matrix.hpp"

namespace varnock::repository::internal::kx {

bool FunctionHandlePredicate::operator()(ormel::ModelElement element) const {
    // The element's host object lives until the request is done and is destroyed after it.
    matrix::unique_array const object = matrix::from_zorbel(
        announceElement(element, hostClassId(ormel::ModelElement::metaClass())));
    element = ormel::ModelElement();
    // The get holds its locks until this request is done and lends them to its host code.
    auto const lending =
        std::make_shared<LockHold::Lending const>(LockHold::Lending::Lends::TheseHolds);
    LockHold::Lending::Ending const ending(*lending);
    HostCall::Request request(*machine, "feval", {handle, object.get()}, 1, lending);
    rhu::Outputs const outputs = HostCall::awaitOutputs(request.future(), "feval");
    if (outputs.empty() || !outputs.front() || zxIsEmpty(outputs.front().get()) ||
        zxGetClassID(outputs.front().get()) != zxLOGICAL_CLASS) {
        HostCall::wrongResult("feval");
    }
    return static_cast<unsigned char const*>(zxGetData(outputs.front().get()))[0] != 0;
}

}  // namespace varnock::repository::internal::kx
