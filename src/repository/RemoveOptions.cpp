/*
 * Equality of two RemoveOptions is the defaulted comparison, member by member.
 */
#include "varnock/repository/RemoveOptions.hpp"

namespace varnock::repository {

bool RemoveOptions::operator==(RemoveOptions const& other) const = default;

}  // namespace varnock::repository
