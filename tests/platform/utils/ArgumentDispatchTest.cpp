#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "target/Processor.hpp"
#include "varnock/foundation/dispatch/createArgumentDispatch.hpp"

namespace varnock::foundation::dispatch {
namespace {

using utilities::types::PropertyMap;
using utilities::types::Variant;

Variant text(char16_t const* value) {
    return std::vector<std::u16string>{value};
}

Variant number(double value) {
    return std::vector<double>{value};
}

std::unique_ptr<IArgumentDispatch> declared(std::vector<Variant> const& arguments) {
    auto dispatch = createArgumentDispatch(arguments);
    dispatch->addClassArguments("Class", target::Processor::metaClass(), false);
    dispatch->addNamedArguments("Additional", {u"Copy", u"IDPrefix", u"Name"}, false);
    return dispatch;
}

TEST(ArgumentDispatch, SortsPairsIntoGroupsUnderTheirDeclaredNames) {
    auto dispatch = declared({text(u"name"), text(u"P1"), text(u"idprefix"), text(u"X"),
                              text(u"Cores"), number(4), text(u"MANUFACTURER"), text(u"ACME"),
                              text(u"Id"), text(u"given"), text(u"Name"), text(u"P2")});
    dispatch->dispatch(false);
    PropertyMap const cls = dispatch->getArguments("Class");
    // "Name" is a property and an option: the group declared first takes it; the later pair wins.
    ASSERT_EQ(cls.size(), 2U);
    EXPECT_EQ(cls.at(u"Name"), text(u"P2"));
    EXPECT_EQ(cls.at(u"Manufacturer"), text(u"ACME"));
    PropertyMap const additional = dispatch->getArguments("Additional");
    ASSERT_EQ(additional.size(), 1U);
    EXPECT_EQ(additional.at(u"IDPrefix"), text(u"X"));
    // The derived Id is no class argument: it remains, in order, with the unknown pair.
    std::vector<Variant> const remaining = {text(u"Cores"), number(4), text(u"Id"), text(u"given")};
    EXPECT_EQ(dispatch->getRemainingArguments(), remaining);
    EXPECT_TRUE(dispatch->getArguments("Undeclared").empty());
}

TEST(ArgumentDispatch, RejectsMalformedListsAndUnknownNamesWhenAsked) {
    std::vector<std::vector<Variant>> const malformed = {
        {text(u"Name")},
        {number(1), text(u"x")},
        {std::vector<std::u16string>{u"Name", u"Vendor"}, text(u"x")},
        {Variant(), text(u"x")},
    };
    for (auto const& arguments : malformed) {
        EXPECT_THROW(declared(arguments)->dispatch(false), std::invalid_argument);
    }
    EXPECT_THROW(declared({text(u"Cores"), number(4)})->dispatch(true), std::invalid_argument);
    auto known = declared({text(u"Vendor"), text(u"v")});
    EXPECT_NO_THROW(known->dispatch(true));
    EXPECT_EQ(known->getArguments("Class").count(u"Vendor"), 1U);
}

}  // namespace
}  // namespace varnock::foundation::dispatch
