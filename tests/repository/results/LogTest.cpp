#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "TestObjects.hpp"
#include "repository/results/AddResult.hpp"
#include "repository/results/Log.hpp"
#include "repository/results/RemoveResult.hpp"
#include "services/io/uout.hpp"

namespace {

using varnock::foundation::utils::Uuid;
using varnock::repository::DataSource;
using varnock::repository::internal::AddResult;
using varnock::repository::internal::Log;
using varnock::repository::internal::RemoveResult;
using varnock::utilities::any_of_base;

class LogTest : public ::testing::Test {
protected:
    TestObjects objects;
    target::Board b1 = objects.board(u"B1");
    target::Processor p1 = objects.processor(u"P1");
    Log log;
};

TEST_F(LogTest, KeepsEveryResultInAppendOrderWithItsKind) {
    {
        // The log keeps copies: the callers' vectors are gone before it is read.
        std::vector<any_of_base<AddResult>> const added{
            AddResult::Add(b1, DataSource::Session),
            AddResult::Promote(p1, DataSource::UserInstall, p1, DataSource::Session),
            AddResult::Add(b1, DataSource::Session)};  // a duplicate stays
        log.add(added);
        log.add(std::vector<RemoveResult>{RemoveResult(Uuid(p1), DataSource::UserInstall, true),
                                          RemoveResult(Uuid(b1))});
    }
    auto const& entries = log.getEntries();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].type(), typeid(AddResult::Add));
    EXPECT_EQ(entries[1].type(), typeid(AddResult::Promote));
    EXPECT_EQ(entries[2].type(), typeid(AddResult::Add));
    EXPECT_EQ(entries[3].type(), typeid(RemoveResult));
    EXPECT_EQ(entries[4].type(), typeid(RemoveResult));

    EXPECT_TRUE(*entries[0].get() == AddResult::Add(b1, DataSource::Session));
    EXPECT_TRUE(*entries[2].get() == *entries[0].get());
    EXPECT_TRUE(*entries[1].get() ==
                AddResult::Promote(p1, DataSource::UserInstall, p1, DataSource::Session));
    EXPECT_TRUE(*entries[3].get() == RemoveResult(Uuid(p1), DataSource::UserInstall, true));
    EXPECT_TRUE(*entries[4].get() == RemoveResult(Uuid(b1)));
}

TEST_F(LogTest, EmptyAddsLeaveTheLogUnchanged) {
    log.add(std::vector<any_of_base<AddResult>>{AddResult::Reference(b1, DataSource::Session)});
    log.add(std::vector<any_of_base<AddResult>>{});
    log.add(std::vector<RemoveResult>{});
    ASSERT_EQ(log.getEntries().size(), 1u);
    EXPECT_EQ(log.getEntries()[0].type(), typeid(AddResult::Reference));
}

TEST_F(LogTest, PrintWritesTheMessagesOneAfterTheOther) {
    AddResult::Add const added(b1, DataSource::UserInstall);
    RemoveResult const removed(Uuid(p1), DataSource::Session, true);
    log.add(std::vector<any_of_base<AddResult>>{added});
    log.add(std::vector<RemoveResult>{removed});

    services::io::uout.beginCapture();
    log.print();
    Log().print();  // an empty log prints nothing
    auto const written = services::io::uout.endCapture();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], added.getMessage() + removed.getMessage());
}

}  // namespace
