/*
 * Converts between UTF-16 and UTF-8, lower-cases, builds caseless keys and compares strings, with
 * ICU doing the Unicode work. Inputs are wrapped as ICU strings that borrow the caller's
 * characters, and results are copied out into standard strings. fold_key and the
 * normalized_case_insensitive comparison rest on the same key, so strings with equal keys compare
 * as equal in that mode. A failure to normalise surfaces as std::runtime_error.
 */
#include "bq/i18n/String.hpp"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <stdexcept>

namespace bq::i18n {

namespace {

bool isAscii(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

icu::UnicodeString toIcu(std::u16string_view text) {
    // A read-only alias, not a copy: text must outlive the result, and false says that no
    // terminating zero is promised. A modifying call such as foldCase first gives the string its
    // own buffer, so the caller's characters stay unchanged.
    return icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size()));
}

std::u16string fromIcu(icu::UnicodeString const& text) {
    return std::u16string(text.getBuffer(), static_cast<std::size_t>(text.length()));
}

// ICU's own one-time set-up is invisible to ThreadSanitizer; a function-local
// static makes the first concurrent use visibly ordered as well.
icu::Normalizer2 const& nfd() {
    static icu::Normalizer2 const* const instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        icu::Normalizer2 const* n = icu::Normalizer2::getNFDInstance(status);
        if (U_FAILURE(status) || n == nullptr) {
            // Throwing leaves the static uninitialised, so the next call tries again.
            throw std::runtime_error("ICU normalizer unavailable");
        }
        return n;
    }();
    return *instance;
}

icu::UnicodeString decomposed(icu::UnicodeString const& text) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Normalizer2 const& n = nfd();
    if (n.isNormalized(text, status) && U_SUCCESS(status)) {
        return text;
    }
    // The check above may have left a failure code, and ICU functions do nothing when handed one.
    status = U_ZERO_ERROR;
    icu::UnicodeString out = n.normalize(text, status);
    if (U_FAILURE(status)) {
        throw std::runtime_error("ICU normalisation failed");
    }
    return out;
}

// Canonical caseless key: NFD(fold(NFD(x))).
icu::UnicodeString caselessKey(std::u16string_view text) {
    icu::UnicodeString s = decomposed(toIcu(text));
    s.foldCase(U_FOLD_CASE_DEFAULT);
    // Folding can break the decomposed form, hence the second pass. U+00C9 becomes E U+0301, then
    // e U+0301, the same key as for the two-unit spelling.
    return decomposed(s);
}

}  // namespace

std::string to_string(std::u16string_view text) {
    std::string out;
    toIcu(text).toUTF8String(out);
    return out;
}

std::u16string to_ustring(std::string_view utf8) {
    return fromIcu(icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size()))));
}

std::u16string to_lower(std::u16string_view text) {
    icu::UnicodeString s(toIcu(text));
    s.toLower(icu::Locale::getRoot());
    return fromIcu(s);
}

std::u16string fold_key(std::u16string_view text) {
    return fromIcu(caselessKey(text));
}

namespace detail {

int compare(std::u16string_view a, std::u16string_view b, CompareMode mode) {
    // Plain ASCII is its own normal form and folds to ASCII lower case, so the
    // common identifiers skip ICU entirely.
    if (isAscii(a) && isAscii(b)) {
        bool const fold = mode != CompareMode::normalized_case_sensitive;
        auto const unit = [fold](char16_t c) -> int {
            return fold && c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c;
        };
        std::size_t const n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            // With folding, Z against _ gives 122 - 95 = 27; case-sensitive it gives 90 - 95 = -5.
            // Callers may rely on the sign, not the size.
            if (int const d = unit(a[i]) - unit(b[i]); d != 0) {
                return d;
            }
        }
        return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    }
    if (mode == CompareMode::case_insensitive) {
        // No normalisation here: U+00E9 and e U+0301 differ in this mode but match in the
        // normalised ones.
        return toIcu(a).caseCompare(toIcu(b), U_FOLD_CASE_DEFAULT);
    }
    icu::UnicodeString left;
    icu::UnicodeString right;
    if (mode == CompareMode::normalized_case_insensitive) {
        left = caselessKey(a);
        right = caselessKey(b);
    } else {
        left = decomposed(toIcu(a));
        right = decomposed(toIcu(b));
    }
    return left.compareCodePointOrder(right);
}

}  // namespace detail

}  // namespace bq::i18n
