/*
 * Rethrows a stored exception to find out its kind.
 */
#include "errors/FailureReason.hpp"

#include "foundation/core/except/IException.hpp"

namespace varnock::repository {

// The IException handler must stay first: failures from raiseInternal can be std::exceptions as
// well, and would otherwise be reduced to their what().
FailureReason failureReason(std::exception_ptr const& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (::foundation::core::except::IException const& e) {
        return e.ToUstring();
    } catch (std::exception const& e) {
        return std::string(e.what());
    } catch (...) {
        return std::u16string(u"Unknown error.");
    }
}

}  // namespace varnock::repository
