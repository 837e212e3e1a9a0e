#include "repository/AddOptions.hpp"

namespace varnock::repository {

bool AddOptions::operator==(AddOptions const& other) const {
    return DataSource == other.DataSource && AddHiddenAssociations == other.AddHiddenAssociations &&
           SuppressOutput == other.SuppressOutput;
}

}  // namespace varnock::repository
