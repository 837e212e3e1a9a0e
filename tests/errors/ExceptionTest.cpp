#include <gtest/gtest.h>

#include <stdexcept>
#include <typeinfo>

#include "errors/InternalErrors.hpp"
#include "errors/Raise.hpp"
#include "ormel/messages/CannotCastIncompatibleTypes.hpp"
#include "ormel/reportException.hpp"
#include "varnock/errors/CommandMessages.hpp"
#include "varnock/errors/DataMessages.hpp"
#include "varnock/errors/Exception.hpp"
#include "varnock/errors/OperationsMessages.hpp"

namespace except = foundation::core::except;
using varnock::repository::Exception;

namespace {

using AlreadyIn = Exception<targetrepository::Command::ObjectAlreadyInRepository>;

AlreadyIn alreadyIn() {
    return AlreadyIn(std::u16string(u"Id"), std::string("Processor"), u"Processor");
}

// Which handler of a fixed chain catches what `raise` throws.
template <class Raise>
std::string caughtBy(Raise raise) {
    try {
        raise();
    } catch (std::exception const&) {
        return "std::exception";
    } catch (except::IException const&) {
        return "IException";
    }
    return "nothing";
}

}  // namespace

TEST(ExceptionTest, CatchRelationsOfTheThreeRaisingWays) {
    EXPECT_EQ(caughtBy([] { throw alreadyIn(); }), "IException");
    EXPECT_EQ(caughtBy([] {
                  varnock::repository::raise<varnock::Data::CannotCreateObject>(u"target.Board");
              }),
              "std::exception");
    EXPECT_EQ(caughtBy([] {
                  ormel::reportException(ormel::messages::CannotCastIncompatibleTypes(u"Real"));
              }),
              "std::exception");
    EXPECT_EQ(caughtBy([] {
                  varnock::repository::raiseInternal<std::logic_error>(
                      varnock::repository::internal_errors::ObjectNotInRepository);
              }),
              "std::exception");

    // A "targetrepository" failure is reachable through each of its interfaces.
    EXPECT_THROW(throw alreadyIn(), varnock::repository::IException);
    EXPECT_THROW(throw alreadyIn(), except::IMsgIDException);
    EXPECT_THROW(throw alreadyIn(), except::IException);
    static_assert(!std::is_base_of_v<std::exception, AlreadyIn>);

    // The others are also host exceptions.
    EXPECT_THROW(varnock::repository::raise<varnock::Data::CannotCreateObject>(u"x"),
                 except::IMsgIDException);
    EXPECT_THROW(varnock::repository::raiseInternal<std::invalid_argument>("x"),
                 except::IInternalException);
    EXPECT_THROW(varnock::repository::raiseInternal<std::invalid_argument>("x"),
                 std::invalid_argument);
}

TEST(ExceptionTest, CopiesOfARepositoryFailureShareOneMessage) {
    AlreadyIn const original = alreadyIn();
    std::unique_ptr<except::IException const> clone(original.clone());
    auto const* cloned = dynamic_cast<AlreadyIn const*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(&cloned->GetBaseMsgIDObj(), &original.GetBaseMsgIDObj());
    EXPECT_EQ(cloned->GetID(), original.GetID());
    EXPECT_EQ(cloned->what(), original.what());

    try {
        original.rethrow();
    } catch (AlreadyIn const& rethrown) {
        EXPECT_EQ(&rethrown.GetBaseMsgIDObj(), &original.GetBaseMsgIDObj());
        EXPECT_EQ(rethrown.GetID(), "targetrepository:Command:ObjectAlreadyInRepository");
    }
}

TEST(ExceptionTest, CopiesOfAMessageExceptionAreDeep) {
    using CannotCast = except::Exception<ormel::messages::CannotCastIncompatibleTypes>;
    CannotCast const original(ormel::messages::CannotCastIncompatibleTypes(u"Integer"));
    std::unique_ptr<except::IException const> clone(original.clone());
    auto const* cloned = dynamic_cast<CannotCast const*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_NE(&cloned->GetBaseMsgIDObj(), &original.GetBaseMsgIDObj());
    EXPECT_EQ(cloned->GetBaseMsgIDObj(), original.GetBaseMsgIDObj());
    EXPECT_EQ(cloned->GetID(), original.GetID());
    EXPECT_THROW(original.rethrow(), CannotCast);
}

TEST(ExceptionTest, RepositoryFailureRendersItsArguments) {
    AlreadyIn const e = alreadyIn();
    EXPECT_EQ(e.GetUnicodeMessageTxt(), e.ToUstring());
    EXPECT_NE(e.ToUstring().find(u"'Id'"), std::u16string::npos);
    EXPECT_NE(std::string(e.what()).find("Processor"), std::string::npos);
}

TEST(ExceptionTest, InternalFailureTextAndCopies) {
    using Internal = except::detail::AnonymousInternalException<std::runtime_error>;
    try {
        varnock::repository::raiseInternal<std::runtime_error>(
            varnock::repository::internal_errors::EmptyVariant);
        FAIL();
    } catch (except::IException const& e) {
        EXPECT_STREQ(e.what(), "Cannot handle empty variant. Type is std::monostate.");
        EXPECT_EQ(e.ToUstring(), u"Cannot handle empty variant. Type is std::monostate.");
        auto const& asStd = dynamic_cast<std::exception const&>(e);
        EXPECT_STREQ(asStd.what(), e.what());

        std::unique_ptr<except::IException const> clone(e.clone());
        EXPECT_EQ(typeid(*clone), typeid(Internal));
        EXPECT_STREQ(dynamic_cast<std::runtime_error const&>(*clone).what(), e.what());
        EXPECT_THROW(clone->rethrow(), Internal);
    }
}
