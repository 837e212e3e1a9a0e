#include "sharing/HostText.hpp"

namespace varnock::repository::internal::sharing {

namespace {

// Every character that a reader of the file may take as the end of a line, that shows as nothing
// (controls) or that reorders the text around it on screen (bidirectional embeddings, overrides,
// isolates and marks): the file must read as what it runs.
bool mustBeCoded(char16_t c) {
    if (c < 0x20) {
        return c != u'\t';
    }
    if (c >= 0x7F && c <= 0x9F) {
        return true;
    }
    switch (c) {
        case u'\u061C':
        case u'\u200E':
        case u'\u200F':
        case u'\u2028':
        case u'\u2029':
            return true;
        default:
            return (c >= u'\u202A' && c <= u'\u202E') || (c >= u'\u2066' && c <= u'\u2069');
    }
}

}  // namespace

std::u16string quoteHostText(std::u16string_view text) {
    std::u16string result;
    result.reserve(text.size() + 2);
    result += u'"';
    bool open = true;
    for (char16_t const c : text) {
        if (mustBeCoded(c)) {
            if (open) {
                result += u'"';
                open = false;
            }
            std::string const code = std::to_string(static_cast<unsigned>(c));
            result += u" + char(";
            result.append(code.begin(), code.end());
            result += u')';
            continue;
        }
        if (!open) {
            result += u" + \"";
            open = true;
        }
        result += c;
        if (c == u'"') {
            result += u'"';
        }
    }
    if (open) {
        result += u'"';
    }
    return result;
}

std::u16string commentText(std::u16string_view text) {
    std::u16string result(text);
    for (char16_t& c : result) {
        if (mustBeCoded(c)) {
            c = u' ';
        }
    }
    return result;
}

}  // namespace varnock::repository::internal::sharing
