#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "TestObjects.hpp"
#include "bq/i18n/MessageCatalog.hpp"
#include "repository/any_of_base.hpp"
#include "repository/results/AddResult.hpp"
#include "repository/results/RemoveResult.hpp"
#include "repository/results/ReportMessages.hpp"

namespace {

using varnock::foundation::utils::Uuid;
using varnock::repository::DataSource;
using varnock::repository::internal::AddResult;
using varnock::repository::internal::Log;
using varnock::repository::internal::RemoveResult;
using varnock::utilities::any_of_base;
namespace msg = targetrepository::Command;

std::u16string render(resource_core::BaseMsgID const& id) {
    return bq::i18n::MessageCatalog::get_message(id, bq::i18n::QzLocale::global());
}

constexpr DataSource allSources[] = {DataSource::ZorbelInstall, DataSource::UserInstall,
                                     DataSource::Session, DataSource::TargetRepositoryLegacy};

class ResultsTest : public ::testing::Test {
protected:
    TestObjects objects;
    target::Board b1 = objects.board(u"B1");
    target::Processor p1 = objects.processor(u"P1");
};

TEST_F(ResultsTest, AddResultsRenderByKindAndSource) {
    for (DataSource const source : allSources) {
        SCOPED_TRACE(static_cast<int>(source));
        auto const added = source == DataSource::UserInstall
                               ? render(msg::ObjectAddedToUserInstall(u"target.Board", u"B1"))
                               : render(msg::ObjectAddedToSession(u"target.Board", u"B1"));
        EXPECT_EQ(AddResult::Add(b1, source).getMessage(), added);
        EXPECT_EQ(
            AddResult::Promote(b1, source, b1, DataSource::TargetRepositoryLegacy).getMessage(),
            added);
        EXPECT_EQ(AddResult::Reference(b1, source).getMessage(),
                  render(msg::ObjectNotAdded(u"target.Board", u"B1")));
    }
}

TEST_F(ResultsTest, RemoveResultsRenderByState) {
    Uuid const uuid(p1);
    struct Case {
        RemoveResult result;
        std::u16string expected;
    };
    Case const cases[] = {
        {RemoveResult(uuid, DataSource::UserInstall, true),
         render(msg::ObjectRemovedFromUserInstall(u"target.Processor", u"P1"))},
        {RemoveResult(uuid, DataSource::Session, true),
         render(msg::ObjectRemovedFromSession(u"target.Processor", u"P1"))},
        {RemoveResult(uuid, DataSource::TargetRepositoryLegacy, true),
         render(msg::ObjectRemovedFromSession(u"target.Processor", u"P1"))},
        {RemoveResult(uuid, DataSource::UserInstall, false),
         render(msg::ObjectNotRemovedAssociations(u"target.Processor", u"P1"))},
        {RemoveResult(uuid), render(msg::ObjectNotRemovedRepository(u"target.Processor", u"P1"))},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(c.result.getMessage(), c.expected);
    }
}

TEST_F(ResultsTest, RemoveResultConstructors) {
    Uuid const uuid(b1);
    RemoveResult const notFound(uuid);
    EXPECT_FALSE(notFound.getSource().has_value());
    EXPECT_FALSE(notFound.isRemoved());
    EXPECT_TRUE(notFound.getUuid() == uuid);

    RemoveResult const spared(uuid, DataSource::Session, false);
    EXPECT_EQ(spared.getSource(), DataSource::Session);
    EXPECT_FALSE(spared.isRemoved());
}

TEST_F(ResultsTest, AddResultEquality) {
    target::Board const sameHandle(b1);
    target::Board const equalValue = objects.board(u"B1");
    ASSERT_TRUE(b1->equalTo(equalValue));  // equal in value, distinct instance
    target::Board const otherBoard = objects.board(u"B2");

    struct Case {
        char const* what;
        std::shared_ptr<Log::ILoggable> a;
        std::shared_ptr<Log::ILoggable> b;
        bool equal;
    };
    auto add = [](target::Object const& o, DataSource s) {
        return std::make_shared<AddResult::Add>(o, s);
    };
    auto ref = [](target::Object const& o, DataSource s) {
        return std::make_shared<AddResult::Reference>(o, s);
    };
    auto promote = [](target::Object const& o, DataSource s, target::Object const& p,
                      DataSource ps) { return std::make_shared<AddResult::Promote>(o, s, p, ps); };
    auto const S = DataSource::Session;
    auto const U = DataSource::UserInstall;
    Case const cases[] = {
        {"two handles to one object", add(b1, S), add(sameHandle, S), true},
        {"distinct objects equal in value", add(b1, S), add(equalValue, S), false},
        {"other source", add(b1, S), add(b1, U), false},
        {"Add and Reference of one object", add(b1, S), ref(b1, S), false},
        {"Reference and Add of one object", ref(b1, S), add(b1, S), false},
        {"two References", ref(b1, S), ref(sameHandle, S), true},
        {"Add and Promote", add(b1, U), promote(b1, U, b1, S), false},
        {"previous objects distinct but equal in value", promote(p1, U, b1, S),
         promote(p1, U, equalValue, S), true},
        {"previous objects differ", promote(p1, U, b1, S), promote(p1, U, otherBoard, S), false},
        {"previous sources differ", promote(p1, U, b1, S),
         promote(p1, U, b1, DataSource::TargetRepositoryLegacy), false},
        {"Add and RemoveResult", add(b1, S), std::make_shared<RemoveResult>(Uuid(b1), S, true),
         false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a->isEqual(*c.b), c.equal);
        EXPECT_EQ(*c.a == *c.b, c.equal);
        EXPECT_EQ(*c.a != *c.b, !c.equal);
    }
}

TEST_F(ResultsTest, RemoveResultEquality) {
    Uuid const uuid(b1);
    Uuid const sameUuid(target::Board::metaClass(), u"B1");
    Uuid const otherId(target::Board::metaClass(), u"B2");
    Uuid const otherClass(target::Processor::metaClass(), u"B1");
    auto const S = DataSource::Session;
    struct Case {
        char const* what;
        RemoveResult a;
        RemoveResult b;
        bool equal;
    };
    Case const cases[] = {
        {"both not found", RemoveResult(uuid), RemoveResult(sameUuid), true},
        {"both removed from one layer", RemoveResult(uuid, S, true),
         RemoveResult(sameUuid, S, true), true},
        {"other id", RemoveResult(uuid), RemoveResult(otherId), false},
        {"other class", RemoveResult(uuid), RemoveResult(otherClass), false},
        {"one source empty", RemoveResult(uuid), RemoveResult(uuid, S, false), false},
        {"other source", RemoveResult(uuid, S, true),
         RemoveResult(uuid, DataSource::UserInstall, true), false},
        {"other flag", RemoveResult(uuid, S, true), RemoveResult(uuid, S, false), false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.b == c.a, c.equal);
    }
    EXPECT_FALSE(RemoveResult(uuid, S, true) == AddResult::Add(b1, S));
}

// A loggable with a fixed text, to reach the base equality.
class Line : public Log::ILoggable {
public:
    Line(std::u16string text, std::vector<std::u16string>* rendered)
        : text(std::move(text)), rendered(rendered) {}
    std::u16string getMessage() const override {
        rendered->push_back(text);
        return text;
    }

private:
    std::u16string text;
    std::vector<std::u16string>* rendered;
};

TEST(LoggableTest, BaseEqualityComparesTextsRenderingTheOtherFirst) {
    std::vector<std::u16string> rendered;
    Line const a(u"same", &rendered);
    Line const b(u"same", &rendered);
    Line const c(u"other", &rendered);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(rendered, (std::vector<std::u16string>{u"same", u"same"}));
    rendered.clear();
    EXPECT_TRUE(a != c);
    EXPECT_EQ(rendered, (std::vector<std::u16string>{u"other", u"same"}));
}

TEST_F(ResultsTest, HolderAnswersConcreteKindAndHandsOutTheBase) {
    std::vector<any_of_base<AddResult>> const results{
        AddResult::Add(b1, DataSource::Session),
        AddResult::Promote(p1, DataSource::UserInstall, p1, DataSource::Session),
        AddResult::Reference(b1, DataSource::Session)};
    EXPECT_EQ(results[0].type(), typeid(AddResult::Add));
    EXPECT_EQ(results[1].type(), typeid(AddResult::Promote));
    EXPECT_EQ(results[2].type(), typeid(AddResult::Reference));
    EXPECT_TRUE(results[1].get()->isAdded());
    EXPECT_FALSE(results[2].get()->isAdded());
    EXPECT_TRUE(results[1].get()->getObject() == p1);
}

// A value with state, to see that copies are independent.
struct Counter {
    virtual ~Counter() = default;
    int count = 0;
};
struct NamedCounter : Counter {
    std::u16string name = u"n";
};

TEST(AnyOfBaseTest, CopiesOwnTheirObject) {
    any_of_base<Counter> original{NamedCounter{}};
    any_of_base<Counter> copy = original;
    copy.get()->count = 5;
    EXPECT_EQ(original.get()->count, 0);
    EXPECT_EQ(copy.get()->count, 5);
    EXPECT_EQ(copy.type(), typeid(NamedCounter));
}

TEST(AnyOfBaseTest, NestedHolderReachesTheInnerObject) {
    struct Named : NamedCounter {};
    any_of_base<Counter> const outer{any_of_base<NamedCounter>(Named{})};
    EXPECT_EQ(outer.type(), typeid(Named));  // the inner object's class, not the holder's
    EXPECT_NE(outer.get(), nullptr);
}

TEST(AnyOfBaseTest, MovedFromHolderThrowsBadFunctionCall) {
    any_of_base<Counter> original{NamedCounter{}};
    any_of_base<Counter> moved = std::move(original);
    EXPECT_EQ(moved.get()->count, 0);
    EXPECT_THROW(original.get(), std::bad_function_call);  // NOLINT(bugprone-use-after-move)
    EXPECT_THROW(std::as_const(original).get(), std::bad_function_call);
    EXPECT_THROW(original.type(), std::bad_function_call);

    any_of_base<Counter> assigned{Counter{}};
    assigned = std::move(moved);
    EXPECT_EQ(assigned.type(), typeid(NamedCounter));
    EXPECT_THROW(moved.get(), std::bad_function_call);  // NOLINT(bugprone-use-after-move)
}

TEST_F(ResultsTest, AccessMadeForAnotherClassThrowsBadAnyCast) {
    // Functions for an Add over an owned Reference.
    any_of_base<AddResult> wrongKind(std::any(AddResult::Reference(b1, DataSource::Session)),
                                     any_of_base<AddResult>::getAnyTypeManager<AddResult::Add>());
    EXPECT_THROW(wrongKind.get(), std::bad_any_cast);
    EXPECT_THROW(std::as_const(wrongKind).get(), std::bad_any_cast);

    // Nested functions over something that is not a holder.
    any_of_base<Log::ILoggable> notAHolder(
        std::any(AddResult::Add(b1, DataSource::Session)),
        any_of_base<Log::ILoggable>::getNestedAnyTypeManager<AddResult>());
    EXPECT_THROW(std::as_const(notAHolder).get(), std::bad_any_cast);
    EXPECT_THROW(notAHolder.type(), std::bad_any_cast);

    // Nested functions over a holder whose own functions are wrong.
    any_of_base<Log::ILoggable> badInner(
        std::any(wrongKind), any_of_base<Log::ILoggable>::getNestedAnyTypeManager<AddResult>());
    EXPECT_THROW(badInner.get(), std::bad_any_cast);
}

}  // namespace
