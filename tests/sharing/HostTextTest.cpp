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
            text += static_cast<char16_t>(std::stoul(digits));
            at = close + 1;
        } else {
            return std::nullopt;
        }
        first = false;
    }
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
        EXPECT_EQ(readBack(literal), c.text) << bq::i18n::to_string(literal);
    }
}

TEST(HostTextTest, CommentsKeepTheirTextButNotItsLineBreaks) {
    EXPECT_EQ(commentText(u"say \"hi\""), u"say \"hi\"");
    EXPECT_EQ(commentText(u"a\nb\r\nc\u2029"), u"a b  c ");
}

}  // namespace
