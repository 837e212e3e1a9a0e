#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestObjects.hpp"
#include "bq/i18n/MessageCatalog.hpp"
#include "bq/i18n/String.hpp"
#include "bq/i18n/facet.hpp"
#include "repository/results/AddResultFormatter.hpp"
#include "repository/results/RemoveResultFormatter.hpp"
#include "repository/results/ReportMessages.hpp"
#include "repository/results/createObjectListHyperlink.hpp"
#include "repository/results/writeReport.hpp"
#include "services/io/uout.hpp"

namespace {

using varnock::foundation::utils::Uuid;
using varnock::repository::AddOptions;
using varnock::repository::DataSource;
using varnock::repository::RemoveOptions;
using varnock::repository::internal::AddResult;
using varnock::repository::internal::AddResultFormatter;
using varnock::repository::internal::createObjectListHyperlink;
using varnock::repository::internal::RemoveResult;
using varnock::repository::internal::RemoveResultFormatter;
using varnock::utilities::any_of_base;
namespace msg = targetrepository::Command;

using AddResults = std::vector<any_of_base<AddResult>>;

std::u16string render(resource_core::BaseMsgID const& id) {
    return bq::i18n::MessageCatalog::get_message(id, bq::i18n::QzLocale::global());
}

std::u16string blanks(std::size_t n) {
    return std::u16string(n, u' ');
}

std::string narrow(std::u16string const& text) {
    return bq::i18n::to_string(text);
}

// What the host prints when the link is clicked: the href's character references are decoded,
// the single-quoted argument of fprintf is read (a pair of quotes is one quote, a lone quote ends
// it) and run as a format without arguments. Fails the test on anything else.
std::u16string click(std::u16string const& link) {
    std::u16string const open = u"<a href=\"";
    EXPECT_EQ(link.compare(0, open.size(), open), 0) << narrow(link);
    std::size_t const end = link.find(u'"', open.size());
    EXPECT_NE(end, std::u16string::npos) << narrow(link);
    if (end == std::u16string::npos) {
        return {};
    }
    std::u16string href;
    for (std::size_t i = open.size(); i < end; ++i) {
        if (link[i] == u'&') {
            std::size_t const semicolon = link.find(u';', i);
            std::u16string const name = link.substr(i, semicolon - i + 1);
            std::u16string const decoded = name == u"&quot;"  ? u"\""
                                           : name == u"&amp;" ? u"&"
                                           : name == u"&lt;"  ? u"<"
                                           : name == u"&gt;"  ? u">"
                                                              : u"";
            EXPECT_FALSE(decoded.empty()) << narrow(name);
            href += decoded;
            i = semicolon;
        } else {
            href += link[i];
        }
    }
    std::u16string const call = u"zorbel:fprintf('";
    EXPECT_EQ(href.compare(0, call.size(), call), 0) << narrow(href);
    std::u16string format;
    std::size_t i = call.size();
    for (; i < href.size(); ++i) {
        if (href[i] == u'\'') {
            if (i + 1 < href.size() && href[i + 1] == u'\'') {
                format += u'\'';
                ++i;
                continue;
            }
            break;
        }
        format += href[i];
    }
    EXPECT_EQ(href.substr(i), u"')") << "the string must end just before the closing parenthesis";
    EXPECT_EQ(link.substr(end, 2), u"\">") << "the link target must end where the string ends";
    std::u16string printed;
    for (std::size_t j = 0; j < format.size(); ++j) {
        char16_t const c = format[j];
        if ((c == u'\\' || c == u'%') && j + 1 < format.size()) {
            char16_t const next = format[++j];
            if (c == u'\\' && next == u'n') {
                printed += u'\n';
            } else if (next == c) {
                printed += c;
            } else {
                ADD_FAILURE() << "fprintf would interpret " << narrow(format.substr(j - 1, 2));
            }
        } else {
            EXPECT_TRUE(c != u'\\' && c != u'%') << "a lone escape at the end";
            printed += c;
        }
    }
    return printed;
}

// The link text: what stands between the opening tag and the closing one.
std::u16string linkText(std::u16string const& link) {
    std::size_t const start = link.find(u"\">") + 2;
    return link.substr(start, link.rfind(u"</a>") - start);
}

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override { utSetPrintfIsHot(false); }
    void TearDown() override { utSetPrintfIsHot(false); }

    TestObjects objects;
    target::Board b0 = objects.board(u"B0");
    target::Board b1 = objects.board(u"B1");
    target::Board b2 = objects.board(u"B2");
    target::Processor p0 = objects.processor(u"P0");
    target::Processor p1 = objects.processor(u"P1");
    target::Processor p2 = objects.processor(u"P2");

    // An add of B1 to the session, of P1 to the user registrations, and a B0 already present.
    AddResults workedExample() const {
        return {AddResult::Add(b1, DataSource::Session),
                AddResult::Add(p1, DataSource::UserInstall),
                AddResult::Reference(b0, DataSource::Session)};
    }
};

TEST_F(ReportTest, WorkedExampleOnAPlainConsole) {
    std::u16string const expected =
        render(msg::AddResultsHeader()) +
        (u"\n" + blanks(4) + render(msg::ObjectAddedToUserInstallFormatted())) +
        (blanks(8) + u"target.Processor" + blanks(4) + u"\"P1\"\n") +
        (u"\n" + blanks(4) + render(msg::ObjectAddedToSessionFormatted())) +
        (blanks(8) + u"target.Board" + blanks(8) + u"\"B1\"\n") +
        (u"\n" + blanks(4) + render(msg::ObjectNotAddedFormatted())) +
        (blanks(8) + u"target.Board" + blanks(8) + u"\"B0\"\n") + u"\n";
    std::u16string const report = AddResultFormatter().format(workedExample());
    EXPECT_EQ(narrow(report), narrow(expected));

    // As the English catalog prints it.
    EXPECT_EQ(narrow(report),
              "Add results:\n"
              "    Added to the user registrations:\n"
              "        target.Processor    \"P1\"\n"
              "\n"
              "    Added to the session:\n"
              "        target.Board        \"B1\"\n"
              "\n"
              "    Not added, already in the repository:\n"
              "        target.Board        \"B0\"\n"
              "\n");
}

TEST_F(ReportTest, WorkedExampleOnAConsoleThatRendersMarkup) {
    utSetPrintfIsHot(true);
    std::u16string const link = u"<a href=\"zorbel:fprintf('" + blanks(8) + u"target.Board" +
                                blanks(8) + u"''B0''\\n')\">1 " + render(msg::ObjectSingular()) +
                                u"</a>";
    std::u16string const expected =
        render(msg::AddResultsHeaderBold()) +
        (u"\n" + blanks(4) + render(msg::ObjectAddedToUserInstallFormatted())) +
        (blanks(8) + u"target.Processor" + blanks(4) + u"\"P1\"\n") +
        (u"\n" + blanks(4) + render(msg::ObjectAddedToSessionFormatted())) +
        (blanks(8) + u"target.Board" + blanks(8) + u"\"B1\"\n") +
        (u"\n" + blanks(4) + render(msg::ObjectNotAddedHyperlink(link))) + u"\n";
    std::u16string const report = AddResultFormatter().format(workedExample());
    EXPECT_EQ(narrow(report), narrow(expected));
    EXPECT_EQ(narrow(click(link)), "        target.Board        'B0'\n");

    EXPECT_EQ(narrow(report),
              "<strong>Add results:</strong>\n"
              "    Added to the user registrations:\n"
              "        target.Processor    \"P1\"\n"
              "\n"
              "    Added to the session:\n"
              "        target.Board        \"B1\"\n"
              "\n"
              "    Not added, already in the repository: <a href=\"zorbel:fprintf('        "
              "target.Board        ''B0''\\n')\">1 object</a>\n");
}

TEST_F(ReportTest, NoResultsGiveTheNoResultsTextAlone) {
    for (bool const hot : {false, true}) {
        SCOPED_TRACE(hot);
        utSetPrintfIsHot(hot);
        EXPECT_EQ(AddResultFormatter().format({}), render(msg::NoAddResultsHeader()));
        EXPECT_EQ(RemoveResultFormatter().format({}), render(msg::NoRemoveResultsHeader()));
    }
}

TEST_F(ReportTest, OnlyObjectsNotAdded) {
    AddResults const results{AddResult::Reference(b0, DataSource::Session)};
    // W = 4 + 12.
    std::u16string const plain = render(msg::AddResultsHeader()) + u"\n" + blanks(4) +
                                 render(msg::ObjectNotAddedFormatted()) + blanks(8) +
                                 u"target.Board" + blanks(4) + u"\"B0\"\n" + u"\n";
    EXPECT_EQ(narrow(AddResultFormatter().format(results)), narrow(plain));

    utSetPrintfIsHot(true);
    std::u16string const link = createObjectListHyperlink({Uuid(b0)}, 8, 16);
    std::u16string const hot = render(msg::AddResultsHeaderBold()) + u"\n" + blanks(4) +
                               render(msg::ObjectNotAddedHyperlink(link)) + u"\n";
    EXPECT_EQ(narrow(AddResultFormatter().format(results)), narrow(hot));
    EXPECT_EQ(narrow(click(link)), "        target.Board    'B0'\n");
}

TEST_F(ReportTest, LinesFollowUuidOrderAndListAnObjectOncePerGroup) {
    AddResults const results{
        AddResult::Add(p2, DataSource::Session), AddResult::Add(b2, DataSource::Session),
        AddResult::Add(b1, DataSource::TargetRepositoryLegacy),
        AddResult::Add(b2, DataSource::Session),
        AddResult::Promote(b2, DataSource::UserInstall, b2, DataSource::Session)};
    std::u16string const expected =
        render(msg::AddResultsHeader()) + u"\n" + blanks(4) +
        render(msg::ObjectAddedToUserInstallFormatted()) +
        (blanks(8) + u"target.Board" + blanks(8) + u"\"B2\"\n") + u"\n" + blanks(4) +
        render(msg::ObjectAddedToSessionFormatted()) +
        (blanks(8) + u"target.Board" + blanks(8) + u"\"B1\"\n") +
        (blanks(8) + u"target.Board" + blanks(8) + u"\"B2\"\n") +
        (blanks(8) + u"target.Processor" + blanks(4) + u"\"P2\"\n") + u"\n";
    EXPECT_EQ(narrow(AddResultFormatter().format(results)), narrow(expected));
}

TEST_F(ReportTest, ClassesOnlyInsideTheLinkStillWidenTheColumns) {
    utSetPrintfIsHot(true);
    AddResults const results{AddResult::Add(b1, DataSource::Session),
                             AddResult::Reference(p0, DataSource::Session)};
    std::u16string const link = createObjectListHyperlink({Uuid(p0)}, 8, 20);
    std::u16string const expected = render(msg::AddResultsHeaderBold()) + u"\n" + blanks(4) +
                                    render(msg::ObjectAddedToSessionFormatted()) + blanks(8) +
                                    u"target.Board" + blanks(8) + u"\"B1\"\n" + u"\n" + blanks(4) +
                                    render(msg::ObjectNotAddedHyperlink(link)) + u"\n";
    EXPECT_EQ(narrow(AddResultFormatter().format(results)), narrow(expected));
}

TEST_F(ReportTest, IdentifierWithQuotesAndBackslashInAnObjectLine) {
    target::Board const odd = objects.board(u"a\"b\\c'd");
    std::u16string const report =
        AddResultFormatter().format({AddResult::Add(odd, DataSource::Session)});
    EXPECT_NE(report.find(blanks(8) + u"target.Board" + blanks(4) + u"\"a\\\"b\\\\c'd\"\n"),
              std::u16string::npos)
        << narrow(report);
}

TEST_F(ReportTest, ClickingTheLinkPrintsEveryIdentifierLiterally) {
    std::u16string const ids[] = {u"it's", u"a\"b\\c'd",     u"''", u"100%d", u"x&quot;",
                                  u"\\n",  u"')\"><b>x</b>", u"{0}"};
    std::vector<Uuid> uuids;
    std::u16string listing;
    for (auto const& id : ids) {
        uuids.emplace_back(target::Processor::metaClass(), id);
    }
    std::sort(uuids.begin(), uuids.end());
    for (auto const& uuid : uuids) {
        listing += blanks(8) + u"target.Processor" + blanks(4) + u"'" + uuid.getId() + u"'\n";
    }
    std::u16string const link = createObjectListHyperlink(uuids, 8, 20);
    EXPECT_EQ(narrow(click(link)), narrow(listing));
    EXPECT_EQ(link.find(u"\"", 9), link.find(u"\">")) << "one double quote closes the target";
    EXPECT_EQ(link.find(u"<", 1), link.rfind(u"</a>")) << "no markup from the identifiers";

    // And inside the add report, where the catalog places the link.
    utSetPrintfIsHot(true);
    AddResults results;
    for (auto const& uuid : uuids) {
        results.emplace_back(
            AddResult::Reference(objects.processor(uuid.getId()), DataSource::Session));
    }
    std::u16string const report = AddResultFormatter().format(results);
    std::size_t const start = report.find(u"<a ");
    ASSERT_NE(start, std::u16string::npos);
    std::u16string const placed = report.substr(start, report.rfind(u"</a>") + 4 - start);
    EXPECT_EQ(placed, link);
}

TEST_F(ReportTest, LinkTextCountsTheObjects) {
    struct Case {
        std::vector<Uuid> uuids;
        std::u16string text;
    };
    Case const cases[] = {
        {{Uuid(b1)}, u"1 " + render(msg::ObjectSingular())},
        {{Uuid(b1), Uuid(p1)}, u"2 " + render(msg::ObjectPlural())},
        {{}, u"0 " + render(msg::ObjectPlural())},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(linkText(createObjectListHyperlink(c.uuids, 8, 20)), c.text);
    }
    EXPECT_EQ(render(msg::ObjectSingular()), u"object");
    EXPECT_EQ(render(msg::ObjectPlural()), u"objects");
}

TEST_F(ReportTest, ObjectLinesArePaddedToTheColumnWidth) {
    using Writer = std::function<void(std::basic_stringstream<char16_t>&, Uuid const&, int, int)>;
    Writer const writers[] = {&AddResultFormatter::writeObjectLine,
                              &RemoveResultFormatter::writeObjectLine};
    struct Case {
        int width;
        std::u16string line;
    };
    Case const cases[] = {
        {20, blanks(8) + u"target.Board" + blanks(8) + u"\"B1\"\n"},
        {16, blanks(8) + u"target.Board" + blanks(4) + u"\"B1\"\n"},
        {0, blanks(8) + u"target.Board\"B1\"\n"},  // never cut
    };
    for (auto const& write : writers) {
        for (auto const& c : cases) {
            SCOPED_TRACE(c.width);
            std::basic_stringstream<char16_t> imbued;
            imbued.imbue(bq::i18n::facet::get_global_std_locale());
            write(imbued, Uuid(b1), 8, c.width);
            EXPECT_TRUE(imbued.good());
            EXPECT_EQ(narrow(imbued.str()), narrow(c.line));

            // A stream left with the classic locale is not silently cut short.
            std::basic_stringstream<char16_t> plain;
            write(plain, Uuid(b1), 8, c.width);
            EXPECT_TRUE(plain.good());
            EXPECT_EQ(narrow(plain.str()), narrow(c.line));
        }
    }
}

TEST_F(ReportTest, RemoveReportGroupsRemovedSparedAndMissing) {
    Uuid const p9(target::Processor::metaClass(), u"P9");
    std::vector<RemoveResult> const results{RemoveResult(p9),
                                            RemoveResult(Uuid(b2), DataSource::Session, false),
                                            RemoveResult(Uuid(p1), DataSource::UserInstall, true),
                                            RemoveResult(Uuid(b1), DataSource::Session, true)};
    std::u16string const removedAndSpared =
        (u"\n" + blanks(4) + render(msg::ObjectRemovedFormatted())) +
        (blanks(8) + u"target.Board" + blanks(8) + u"\"B1\"\n") +
        (blanks(8) + u"target.Processor" + blanks(4) + u"\"P1\"\n") +
        (u"\n" + blanks(4) + render(msg::ObjectNotRemovedAssociationsFormatted())) +
        (blanks(8) + u"target.Board" + blanks(8) + u"\"B2\"\n");

    std::u16string const plain =
        render(msg::RemoveResultsHeader()) + removedAndSpared +
        (u"\n" + blanks(4) + render(msg::ObjectNotRemovedRepositoryFormatted())) +
        (blanks(8) + u"target.Processor" + blanks(4) + u"\"P9\"\n") + u"\n";
    EXPECT_EQ(narrow(RemoveResultFormatter().format(results)), narrow(plain));

    utSetPrintfIsHot(true);
    std::u16string const link = createObjectListHyperlink({p9}, 8, 20);
    std::u16string const hot =
        render(msg::RemoveResultsHeaderBold()) + removedAndSpared +
        (u"\n" + blanks(4) + render(msg::ObjectNotRemovedRepositoryHyperlink(link))) + u"\n";
    EXPECT_EQ(narrow(RemoveResultFormatter().format(results)), narrow(hot));
    EXPECT_EQ(narrow(click(link)), "        target.Processor    'P9'\n");
}

TEST_F(ReportTest, AMovedFromHolderFailsTheWholeReport) {
    AddResults results{AddResult::Add(b1, DataSource::Session)};
    any_of_base<AddResult> const taken = std::move(results[0]);
    EXPECT_THROW(AddResultFormatter().format(results), std::bad_function_call);
}

TEST_F(ReportTest, ReportsAreWrittenInOneWriteUnlessSuppressed) {
    AddResults const added = workedExample();
    std::vector<RemoveResult> const removed{RemoveResult(Uuid(b1), DataSource::Session, true)};
    AddOptions quietAdd;
    quietAdd.SuppressOutput = true;
    RemoveOptions quietRemove;
    quietRemove.SuppressOutput = true;

    services::io::uout.beginCapture();
    varnock::repository::internal::writeReport(added, AddOptions{});
    varnock::repository::internal::writeReport(added, quietAdd);
    varnock::repository::internal::writeReport(removed, RemoveOptions{});
    varnock::repository::internal::writeReport(removed, quietRemove);
    varnock::repository::internal::writeReport(AddResults{}, AddOptions{});
    varnock::repository::internal::writeReport(std::vector<RemoveResult>{}, quietRemove);
    auto const written = services::io::uout.endCapture();

    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0], AddResultFormatter().format(added));
    EXPECT_EQ(written[1], RemoveResultFormatter().format(removed));
    EXPECT_EQ(written[2], render(msg::NoAddResultsHeader()));
}

}  // namespace
