#pragma once

#include <string>
#include <vector>

#include "varnock/foundation/utils/Uuid.hpp"

namespace varnock::repository::internal {

// A console link whose text is the number of objects and the word for one or several objects,
// and whose action prints the listing: per object, indent blanks, the class name left-aligned in
// a field of width code units, the identifier in single quotes, a line break.
std::u16string createObjectListHyperlink(std::vector<foundation::utils::Uuid> const& uuids,
                                         int indent, int width);

}  // namespace varnock::repository::internal
