#include <gtest/gtest.h>

#include <new>

#include "host/ModuleEntry.hpp"
#include "kelvo/KvsDictionary.hpp"
#include "kelvo/KvsInfo.hpp"

namespace {

using kelvo::KvsDictionary;

// Its own process: the module is loaded once, and this load fails half-way.
TEST(InitFailureTest, AnAllocationFailureKeepsWhatWasRegisteredBefore) {
    ASSERT_TRUE(KvsDictionary::registrationLog().empty());
    // Seven descriptions are made, the eighth (the createTargetRepository function) is not.
    kelvo::testing::failDescriptionAllocationAfter(7);
    EXPECT_THROW(ZBInitialize_varnock_repository(), std::bad_alloc);
    kelvo::testing::failDescriptionAllocationAfter(-1);

    auto const log = KvsDictionary::registrationLog();
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log.back().name, "varnock.internal.repository.TargetRepository");
    EXPECT_EQ(KvsDictionary::findFunction("varnock.internal.repository.createTargetRepository"),
              nullptr);
    EXPECT_FALSE(KvsDictionary::hasPackage("targetrepository"));
    // What was registered still works.
    EXPECT_NE(KvsDictionary::findClass("varnock.internal.repository.AddOptions"), nullptr);
}

}  // namespace
