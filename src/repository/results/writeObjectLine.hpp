#pragma once

#include <ostream>

#include "varnock/foundation/utils/Uuid.hpp"

namespace varnock::repository::internal {

// One report line: indent blanks, the qualified class name left-aligned in a field of width code
// units, the identifier in double quotes (backslash before every double quote or backslash in
// it), a newline. A stream whose locale cannot pad UTF-16 text is given the host's locale first,
// so the padding is never lost silently.
void writeObjectLine(std::basic_ostream<char16_t>& stream, foundation::utils::Uuid const& uuid,
                     int indent, int width);

}  // namespace varnock::repository::internal
