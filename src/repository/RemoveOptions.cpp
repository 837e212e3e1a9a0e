#include "repository/RemoveOptions.hpp"

namespace varnock::repository {

bool RemoveOptions::operator==(RemoveOptions const& other) const {
    return IncludeAssociations == other.IncludeAssociations &&
           IgnoreReusedObjects == other.IgnoreReusedObjects &&
           RemoveHiddenAssociations == other.RemoveHiddenAssociations &&
           SuppressOutput == other.SuppressOutput;
}

}  // namespace varnock::repository
