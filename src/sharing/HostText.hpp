#pragma once

#include <string>
#include <string_view>

namespace varnock::repository::internal::sharing {

// A host text literal that reads back as text: double quotes doubled inside the quotes. A line
// break cannot stand inside a literal, and a control or bidirectional-formatting character would
// make the line show other than it reads, so each is written as its character code, joined to the
// quoted pieces around it: "a" + char(10) + "b".
std::u16string quoteHostText(std::u16string_view text);

// Text for a comment line: every character a literal writes as a code becomes a blank, so that the
// comment stays one line and shows as it is.
std::u16string commentText(std::u16string_view text);

}  // namespace varnock::repository::internal::sharing
