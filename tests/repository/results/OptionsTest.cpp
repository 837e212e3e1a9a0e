#include <gtest/gtest.h>

#include "varnock/repository/AddOptions.hpp"
#include "varnock/repository/RemoveOptions.hpp"

namespace {

using varnock::repository::AddOptions;
using varnock::repository::DataSource;
using varnock::repository::RemoveOptions;

TEST(OptionsTest, RemoveOptionsDefaultSparesReusedObjectsOnly) {
    RemoveOptions const defaults;
    EXPECT_TRUE(defaults == (RemoveOptions{false, true, false, false}));
    EXPECT_FALSE(defaults == (RemoveOptions{false, false, false, false}));
}

TEST(OptionsTest, EveryFieldTakesPartInEquality) {
    AddOptions const add;
    EXPECT_EQ(add.DataSource, DataSource::Session);
    AddOptions const addVariants[] = {{DataSource::UserInstall, false, false},
                                      {DataSource::Session, true, false},
                                      {DataSource::Session, false, true}};
    for (auto const& other : addVariants) {
        EXPECT_FALSE(add == other);
        EXPECT_TRUE(add != other);
        EXPECT_TRUE(other == AddOptions(other));
    }

    RemoveOptions const remove;
    RemoveOptions const removeVariants[] = {{true, true, false, false},
                                            {false, false, false, false},
                                            {false, true, true, false},
                                            {false, true, false, true}};
    for (auto const& other : removeVariants) {
        EXPECT_FALSE(remove == other);
        EXPECT_TRUE(other == RemoveOptions(other));
    }
}

}  // namespace
