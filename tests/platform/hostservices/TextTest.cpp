/*
 * Pins down the handling of UTF-16 text: comparison with and without case folding and
 * normalisation, conversion to and from UTF-8, lower-casing, and padding and quoting in a char16_t
 * stream. A comparison gives a negative, zero or positive result, so equality is tested as zero
 * and order by sign.
 */
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>

#include "bq/i18n/String.hpp"
#include "bq/i18n/facet.hpp"

using namespace bq::i18n;

TEST(TextTest, NormalisedComparison) {
    std::u16string const composed = u"Caf\u00e9";     // é as one code point
    std::u16string const decomposed = u"Cafe\u0301";  // e + combining acute
    // plainEqual: case_insensitive, which folds case but does not normalise.
    struct Case {
        std::u16string a, b;
        bool sensitiveEqual, insensitiveEqual, plainEqual;
    };
    // The first row separates the modes: normalising makes the two spellings of é equal, while
    // folding alone still compares one code point with two.
    Case const cases[] = {
        {composed, decomposed, true, true, false},
        {composed, u"CAF\u00c9", false, true, true},
        {decomposed, u"CAFE\u0301", false, true, true},
        {u"Stra\u00dfe", u"STRASSE", false, true, true},  // full case folding
        {u"abc", u"abd", false, false, false},
        {u"Acme->X86", u"aCME->x86", false, true, true},
        {u"Acme", u"Acme\u0301", false, false, false},
        {u"Prod", u"Production", false, false, false},
        {u"", u"", true, true, true},
        {u"", u"a", false, false, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(to_string(c.a) + " vs " + to_string(c.b));
        EXPECT_EQ(detail::compare(c.a, c.b, detail::normalized_case_sensitive) == 0,
                  c.sensitiveEqual);
        EXPECT_EQ(detail::compare(c.a, c.b, detail::normalized_case_insensitive) == 0,
                  c.insensitiveEqual);
        // Keys must match exactly when the normalised comparison without case finds the strings
        // equal.
        EXPECT_EQ(fold_key(c.a) == fold_key(c.b), c.insensitiveEqual);
        EXPECT_EQ(detail::compare(c.a, c.b, case_insensitive) == 0, c.plainEqual);
    }
    EXPECT_LT(detail::compare(u"a", u"b", detail::normalized_case_sensitive), 0);
    // By code unit B (0x42) would sort before a (0x61); folded to b, it sorts after.
    EXPECT_GT(detail::compare(u"B", u"a", detail::normalized_case_insensitive), 0);
}

TEST(TextTest, ConversionAndCaseMapping) {
    std::u16string const text = u"\u00c4rger \U0001F600 x";
    EXPECT_EQ(to_ustring(to_string(text)), text);
    EXPECT_EQ(to_string(u"\u00e9"), "\xc3\xa9");
    // Ill-formed input is replaced, not dropped or trusted.
    EXPECT_EQ(to_ustring("a\xff"), u"a\ufffd");
    // Lower-casing can lengthen text: U+0130 becomes i plus a combining dot.
    EXPECT_EQ(to_lower(u"\u00c4BC \u0130"), u"\u00e4bc i\u0307");
}

TEST(TextTest, Utf16StreamPadsAndQuotes) {
    std::basic_ostringstream<char16_t> out;
    // Standard locales need only carry character facets for char and wchar_t, so this stream gets
    // the library's locale before anything is written.
    out.imbue(facet::get_global_std_locale());
    // A width holds for one output only, so it is set again for the second string.
    out << std::left << std::setw(6) << std::u16string(u"ab") << u'|' << std::right << std::setw(4)
        << std::u16string(u"c") << u'|' << std::quoted(std::u16string(u"a\"b\\c'd"));
    ASSERT_TRUE(out.good());
    EXPECT_EQ(out.str(), u"ab    |   c|\"a\\\"b\\\\c'd\"");
}
