/*
 * Throws a std::logic_error or std::invalid_argument with the given text, wrapped in
 * AnonymousInternalException, so a call to either function does not return to its caller.
 */
#include "ormel/detail/Raise.hpp"

#include <stdexcept>

#include "foundation/core/except/AnonymousInternalException.hpp"

namespace ormel::detail {

void raiseLogicError(std::string const& text) {
    throw foundation::core::except::detail::AnonymousInternalException<std::logic_error>(
        std::logic_error(text));
}

void raiseInvalidArgument(std::string const& text) {
    throw foundation::core::except::detail::AnonymousInternalException<std::invalid_argument>(
        std::invalid_argument(text));
}

}  // namespace ormel::detail
