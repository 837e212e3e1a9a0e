#include "sharing/HostText.hpp"

namespace varnock::repository::internal::sharing {

namespace {

// Every character that a reader of the file may take as the end of a line.
bool isLineBreak(char16_t c) {
    switch (c) {
        case u'\n':
        case u'\v':
        case u'\f':
        case u'\r':
        case u'\u0085':
        case u'\u2028':
        case u'\u2029':
            return true;
        default:
            return false;
    }
}

}  // namespace

std::u16string quoteHostText(std::u16string_view text) {
    std::u16string result;
    result.reserve(text.size() + 2);
    result += u'"';
    bool open = true;
    for (char16_t const c : text) {
        if (isLineBreak(c)) {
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
        if (isLineBreak(c)) {
            c = u' ';
        }
    }
    return result;
}

}  // namespace varnock::repository::internal::sharing
