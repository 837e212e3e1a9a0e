/*
 * Checks that quoteHostText turns text into a one-line expression that evaluates back to the same
 * text, and that commentText blanks out characters a comment can't hold. The literal tests compare
 * the exact spelling and then pass the result through readBack, a small parser of that expression
 * form, so a wrong expected spelling can't go unnoticed. The comment tests compare plain strings,
 * since blanking loses information and has no way back.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bq/i18n/String.hpp"
#include "sharing/HostText.hpp"

namespace {

using varnock::repository::internal::sharing::commentText;
using varnock::repository::internal::sharing::quoteHostText;

// Reads a text expression back as the host does: quoted pieces (a doubled quote stands for one)
// and char(N) codes, joined with " + ", starting with a quoted piece so that the result is text.
std::optional<std::u16string> readBack(std::u16string_view expression) {
    std::u16string text;
    std::size_t at = 0;
    bool first = true;
    while (at < expression.size()) {
        // Pieces after the first must be preceded by exactly one " + "; two adjacent pieces
        // without it make the whole expression invalid.
        if (!first) {
            if (expression.substr(at, 3) != u" + ") {
                return std::nullopt;
            }
            at += 3;
        }
        if (expression[at] == u'"') {
            ++at;
            while (true) {
                if (at >= expression.size()) {
                    return std::nullopt;
                }
                if (expression[at] == u'"') {
                    // A quote followed by another is text, a lone one ends the piece. For """" the
                    // first opens, the middle two give one quote and the last closes.
                    if (at + 1 < expression.size() && expression[at + 1] == u'"') {
                        text += u'"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                text += expression[at++];
            }
        } else if (!first && expression.substr(at, 5) == u"char(") {
            at += 5;
            std::size_t const close = expression.find(u')', at);
            if (close == std::u16string_view::npos) {
                return std::nullopt;
            }
            std::string digits(expression.begin() + static_cast<std::ptrdiff_t>(at),
                               expression.begin() + static_cast<std::ptrdiff_t>(close));
            // The code is one decimal UTF-16 unit, so char(8232) gives U+2028.
            text += static_cast<char16_t>(std::stoul(digits));
            at = close + 1;
        } else {
            return std::nullopt;
        }
        first = false;
    }
    // An empty expression has no piece and is rejected, whereas "" is a valid piece that yields
    // empty text.
    return first ? std::nullopt : std::optional(text);
}

bool hasLineBreak(std::u16string_view text) {
    return text.find_first_of(u"\n\v\f\r\u0085\u2028\u2029") != std::u16string_view::npos;
}

TEST(HostTextTest, LiteralsReadBackUnchangedAndStayOnOneLine) {
    struct Case {
        std::u16string text;
        std::u16string literal;
    };
    // A text that begins with a break needs the leading "" because readBack refuses char(N) as the
    // first piece.
    Case const cases[] = {
        {u"", u"\"\""},
        {u"plain", u"\"plain\""},
        {u"say \"hi\"", u"\"say \"\"hi\"\"\""},
        {u"\"", u"\"\"\"\""},
        {u"two\nlines", u"\"two\" + char(10) + \"lines\""},
        {u"crlf\r\n", u"\"crlf\" + char(13) + char(10)"},
        {u"\nfirst", u"\"\" + char(10) + \"first\""},
        {u"a\u2028b\u0085c", u"\"a\" + char(8232) + \"b\" + char(133) + \"c\""},
        {u"tab\tand 'single' \\ stay", u"\"tab\tand 'single' \\ stay\""},
        {u"\"\n\"", u"\"\"\"\" + char(10) + \"\"\"\""},
    };
    for (auto const& c : cases) {
        std::u16string const literal = quoteHostText(c.text);
        EXPECT_EQ(literal, c.literal) << bq::i18n::to_string(c.text);
        EXPECT_FALSE(hasLineBreak(literal));
        // A malformed literal reads back as nullopt, which equals no text, so it fails here even
        // for the empty case.
        EXPECT_EQ(readBack(literal), c.text) << bq::i18n::to_string(literal);
    }
}

TEST(HostTextTest, CommentsKeepTheirTextButNotItsLineBreaks) {
    EXPECT_EQ(commentText(u"say \"hi\""), u"say \"hi\"");
    // Each break character becomes its own blank, so \r\n leaves two and the length is unchanged.
    EXPECT_EQ(commentText(u"a\nb\r\nc\u2029"), u"a b  c ");
}

// Control characters and the characters that reorder text on screen would make the file show
// something other than what it runs: they are written as codes in literals and as blanks in
// comments, like line breaks.
TEST(HostTextTest, ControlAndBidirectionalCharactersAreWrittenAsCodes) {
    std::vector<char16_t> const hidden = {0x00,   0x01,   0x07,   0x08,   0x1A,   0x1B,   0x1C,
                                          0x1D,   0x1E,   0x1F,   0x7F,   0x80,   0x9B,   0x9F,
                                          0x061C, 0x200E, 0x200F, 0x202A, 0x202B, 0x202C, 0x202D,
                                          0x202E, 0x2066, 0x2067, 0x2068, 0x2069};
    for (char16_t const c : hidden) {
        // Adding c as a single character keeps 0x00 in the text; a null-terminated string would
        // end there.
        std::u16string const text = std::u16string(u"a") + c + u"b";
        std::string const code = std::to_string(static_cast<unsigned>(c));
        std::u16string const literal = quoteHostText(text);
        // The code is written in decimal without padding: 0x1B must appear as char(27).
        EXPECT_EQ(literal, u"\"a\" + char(" + bq::i18n::to_ustring(code) + u") + \"b\"") << code;
        EXPECT_EQ(readBack(literal), text) << code;
        EXPECT_EQ(commentText(text), u"a b") << code;
    }
    // Tabs and text beyond ASCII that shows as itself stay as they are.
    EXPECT_EQ(quoteHostText(u"tab\t\u00e9\u05d0"), u"\"tab\t\u00e9\u05d0\"");
    EXPECT_EQ(commentText(u"tab\t\u00e9\u05d0"), u"tab\t\u00e9\u05d0");
}

}  // namespace
