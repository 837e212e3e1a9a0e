/*
 * Turns a thrown failure into a Raised, an id with its arguments, trying the framework's message
 * failures first, then its internal ones, then plain standard exceptions. A call that ends
 * normally gives nothing. A thrown object of none of these types passes through to the caller.
 */
#pragma once

// What a call raised, in a form tests can compare.

#include <exception>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "foundation/core/except/AnonymousInternalException.hpp"
#include "foundation/core/except/Exception.hpp"
#include "resource_core/BaseMsgID.hpp"
#include "support/Raised.hpp"

namespace sample {

using support::emptyVariantText;
using support::message;
using support::nothing;
using support::Raised;

inline Raised internalRuntimeError(std::string const& text) {
    return {"internal:runtime_error", {text}};
}

// Runs f and reports what it raised. Message failures must also be std::exceptions, internal
// failures both an IException and their standard type.
inline Raised raisedBy(std::function<void()> const& f) {
    try {
        f();
    } catch (foundation::core::except::IMsgIDException const& e) {
        auto const& id = e.GetBaseMsgIDObj();
        // A message failure that is no std::exception gets an id of its own, so a comparison with
        // the expected message fails instead of passing.
        if (dynamic_cast<std::exception const*>(&e) == nullptr) {
            return {"not a std::exception: " + id.catalog() + "/" + id.messageName(), {}};
        }
        return {id.catalog() + "/" + id.messageName(), id.arguments()};
    } catch (
        foundation::core::except::detail::AnonymousInternalException<std::runtime_error> const& e) {
        // The qualified call skips virtual dispatch and reads the text held by the standard base,
        // whatever an override of what() would give.
        return {"internal:runtime_error", {std::string(e.std::runtime_error::what())}};
    } catch (
        foundation::core::except::detail::AnonymousInternalException<std::logic_error> const& e) {
        return {"internal:logic_error", {std::string(e.std::logic_error::what())}};
    } catch (
        foundation::core::except::detail::AnonymousInternalException<std::invalid_argument> const&
            e) {
        return {"internal:invalid_argument", {std::string(e.std::invalid_argument::what())}};
    } catch (std::exception const& e) {
        // typeid on a polymorphic reference names the type thrown, not std::exception; its
        // spelling depends on the compiler.
        return {std::string("std:") + typeid(e).name(), {std::string(e.what())}};
    }
    return nothing;
}

}  // namespace sample
