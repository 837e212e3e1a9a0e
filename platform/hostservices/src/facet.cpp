/*
 * Supplies the character classification, case mapping and narrow/wide conversion that a char16_t
 * stream asks of its locale, plus a locale that carries them. Mask queries go through isMask and
 * case changes through mapUnit, so the single-character and range forms agree. The specialisations
 * must come before the code that creates the facet, because that use would otherwise instantiate
 * the generic members.
 */
#include "bq/i18n/facet.hpp"

#include <unicode/uchar.h>

// libstdc++ declares the members of std::ctype<char16_t> but defines none, so
// a char16_t stream without them cannot pad fields or quote. The definitions
// below classify and map single UTF-16 code units with ICU; surrogates are
// classified as nothing and map to themselves.
namespace std {

namespace {

// One matching bit is enough, so a combined mask such as alnum (alpha | digit) accepts either
// class.
bool isMask(ctype_base::mask m, char16_t c) {
    auto const cp = static_cast<UChar32>(c);
    if (U_IS_SURROGATE(cp)) {
        return false;
    }
    bool result = false;
    if ((m & ctype_base::space) && u_isUWhiteSpace(cp)) result = true;
    if ((m & ctype_base::print) && u_isprint(cp)) result = true;
    if ((m & ctype_base::cntrl) && u_iscntrl(cp)) result = true;
    if ((m & ctype_base::upper) && u_isUUppercase(cp)) result = true;
    if ((m & ctype_base::lower) && u_isULowercase(cp)) result = true;
    if ((m & ctype_base::alpha) && u_isUAlphabetic(cp)) result = true;
    if ((m & ctype_base::digit) && u_isdigit(cp)) result = true;
    if ((m & ctype_base::punct) && u_ispunct(cp)) result = true;
    if ((m & ctype_base::xdigit) && u_isxdigit(cp)) result = true;
    if ((m & ctype_base::blank) && u_isblank(cp)) result = true;
    return result;
}

ctype_base::mask classify(char16_t c) {
    static constexpr ctype_base::mask all[] = {
        ctype_base::space, ctype_base::print, ctype_base::cntrl, ctype_base::upper,
        ctype_base::lower, ctype_base::alpha, ctype_base::digit, ctype_base::punct,
        ctype_base::xdigit, ctype_base::blank};
    // Each class is tested alone, because isMask on a combination would not tell which bit
    // matched. For the letter a the result is print | lower | alpha | xdigit.
    ctype_base::mask m{};
    for (auto bit : all) {
        if (isMask(bit, c)) m = static_cast<ctype_base::mask>(m | bit);
    }
    return m;
}

char16_t mapUnit(char16_t c, UChar32 (*f)(UChar32)) {
    UChar32 const mapped = f(static_cast<UChar32>(c));
    // A result that does not fit one code unit, or is a surrogate, is dropped in favour of c; the
    // cast alone would cut off its high bits. The mapping is one to one, so U+00DF has no single
    // upper-case partner and stays as it is.
    return mapped <= 0xFFFF && !U_IS_SURROGATE(mapped) ? static_cast<char16_t>(mapped) : c;
}

}  // namespace

template <>
ctype<char16_t>::~ctype() {}

template <>
bool ctype<char16_t>::do_is(mask m, char16_t c) const {
    return isMask(m, c);
}

template <>
char16_t const* ctype<char16_t>::do_is(char16_t const* lo, char16_t const* hi, mask* vec) const {
    for (; lo < hi; ++lo, ++vec) *vec = classify(*lo);
    return hi;
}

template <>
char16_t const* ctype<char16_t>::do_scan_is(mask m, char16_t const* lo, char16_t const* hi) const {
    while (lo < hi && !isMask(m, *lo)) ++lo;
    // This is hi when nothing matched, and also for an empty range.
    return lo;
}

template <>
char16_t const* ctype<char16_t>::do_scan_not(mask m, char16_t const* lo,
                                             char16_t const* hi) const {
    while (lo < hi && isMask(m, *lo)) ++lo;
    return lo;
}

template <>
char16_t ctype<char16_t>::do_toupper(char16_t c) const {
    return mapUnit(c, &u_toupper);
}

template <>
char16_t const* ctype<char16_t>::do_toupper(char16_t* lo, char16_t const* hi) const {
    for (; lo < hi; ++lo) *lo = mapUnit(*lo, &u_toupper);
    return hi;
}

template <>
char16_t ctype<char16_t>::do_tolower(char16_t c) const {
    return mapUnit(c, &u_tolower);
}

template <>
char16_t const* ctype<char16_t>::do_tolower(char16_t* lo, char16_t const* hi) const {
    for (; lo < hi; ++lo) *lo = mapUnit(*lo, &u_tolower);
    return hi;
}

// Widening is only asked of the basic character set, which maps 1:1.
template <>
char16_t ctype<char16_t>::do_widen(char c) const {
    // Through unsigned char, byte 0xE9 becomes 0x00E9; where char is signed, a direct cast would
    // give 0xFFE9.
    return static_cast<char16_t>(static_cast<unsigned char>(c));
}

template <>
char const* ctype<char16_t>::do_widen(char const* lo, char const* hi, char16_t* to) const {
    for (; lo < hi; ++lo, ++to) *to = static_cast<char16_t>(static_cast<unsigned char>(*lo));
    return hi;
}

template <>
char ctype<char16_t>::do_narrow(char16_t c, char dfault) const {
    // Narrowing stops at 0x7F although do_widen accepts higher bytes, so 0xE9 once widened comes
    // back as dfault.
    return c < 0x80 ? static_cast<char>(c) : dfault;
}

template <>
char16_t const* ctype<char16_t>::do_narrow(char16_t const* lo, char16_t const* hi, char dfault,
                                           char* to) const {
    for (; lo < hi; ++lo, ++to) *to = *lo < 0x80 ? static_cast<char>(*lo) : dfault;
    return hi;
}

}  // namespace std

namespace bq::i18n::facet {

std::locale const& get_global_std_locale() {
    // The locale owns the facet, whose reference count starts at 0, and the last locale using it
    // deletes it. The remaining facets are those of the classic locale. std::locale::global is not
    // called, so a stream has to be imbued with this locale to use it.
    static std::locale const locale(std::locale::classic(), new std::ctype<char16_t>());
    return locale;
}

}  // namespace bq::i18n::facet
