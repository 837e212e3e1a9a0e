/*
 * Compares two sets of add options member by member through the defaulted operator.
 */
#include "varnock/repository/AddOptions.hpp"

namespace varnock::repository {

bool AddOptions::operator==(AddOptions const& other) const = default;

}  // namespace varnock::repository
