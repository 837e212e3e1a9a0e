#include <gtest/gtest.h>

#include <stdexcept>

#include "errors/FailureReason.hpp"
#include "errors/Raise.hpp"
#include "varnock/errors/OperationsMessages.hpp"
#include "varnock/errors/TypeManagementMessages.hpp"

using namespace varnock::repository;
using targetrepository::Operations::ParseError;
using targetrepository::Operations::SaveError;

namespace {

template <class Raise>
FailureReason reasonOf(Raise raise) {
    try {
        raise();
    } catch (...) {
        return failureReason(std::current_exception());
    }
    return {};
}

}  // namespace

TEST(FailureReasonTest, ReasonKindFollowsTheKindOfFailure) {
    EXPECT_EQ(reasonOf([] { throw std::runtime_error("disk"); }),
              FailureReason(std::string("disk")));
    EXPECT_EQ(reasonOf([] { throw 42; }), FailureReason(std::u16string(u"Unknown error.")));
    EXPECT_EQ(reasonOf([] { raiseInternal<std::logic_error>("broken"); }),
              FailureReason(std::u16string(u"broken")));
    auto const fromMessage =
        reasonOf([] { raise<varnock::TypeManagement::InvalidEmpty>(u"Name"); });
    ASSERT_TRUE(std::holds_alternative<std::u16string>(fromMessage));
    EXPECT_NE(std::get<std::u16string>(fromMessage).find(u"Name"), std::u16string::npos);
}

TEST(FailureReasonTest, FileErrorsKeepTheReasonKind) {
    using Arg = resource_core::BaseMsgID::Argument;
    std::u16string const path = u"/tmp/data.xml";
    auto argumentsOf = [&](auto raiseIt) {
        try {
            raiseIt();
        } catch (IException const& e) {
            return e.GetBaseMsgIDObj().arguments();
        }
        return std::vector<Arg>{};
    };
    EXPECT_EQ(argumentsOf([&] { raiseFileError<ParseError>(std::string("bad"), path); }),
              (std::vector<Arg>{std::string("bad"), path}));
    EXPECT_EQ(argumentsOf([&] { raiseFileError<SaveError>(std::u16string(u"bad"), path); }),
              (std::vector<Arg>{std::u16string(u"bad"), path}));

    // The three constructor forms of the reason.
    EXPECT_EQ(Exception<ParseError>(u"r", path).GetBaseMsgIDObj().arguments()[0],
              Arg(std::u16string(u"r")));
    EXPECT_EQ(Exception<ParseError>(std::u16string(u"r"), path).GetBaseMsgIDObj().arguments()[0],
              Arg(std::u16string(u"r")));
    EXPECT_EQ(Exception<SaveError>("r", path).GetBaseMsgIDObj().arguments()[0],
              Arg(std::string("r")));
}
