#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Fixture.hpp"
#include "repository/internal/TargetRepositoryDataProtectionProxy.hpp"
#include "repository/sandbox/SandboxModel.hpp"
#include "support/Watchdog.hpp"

namespace {

using namespace wrappers;
using varnock::repository::internal::getSharedSandboxModel;
using varnock::repository::internal::TargetRepositoryDataProtectionProxy;

// The copies read layer objects, and a layer model admits no reader while another thread writes
// to it: copying must not overlap a change (ThreadSanitizer reports it when it does). Each round
// promotes a part, which rewrites the reference of the box that the reader copies.
TEST(DataProtectionProxyThreadsTest, CopiesNeverOverlapAChangeOfTheLayers) {
    support::Watchdog const watchdog(std::chrono::seconds(120),
                                     "CopiesNeverOverlapAChangeOfTheLayers");
    Process process;
    auto const writing = process.makeRepository();
    auto const proxy = std::make_shared<TargetRepositoryDataProtectionProxy>(
        process.makeRepository(), getSharedSandboxModel());
    constexpr int rounds = 300;
    std::atomic<bool> done{false};
    std::atomic<int> badCopies{0};
    std::thread reader([&] {
        while (!done) {
            for (auto const& copy : proxy->get(target::testing::Holder::metaClass())) {
                if (!copy || process.layer.at(DataSource::Session)->contains(copy)) {
                    ++badCopies;
                }
            }
        }
    });
    RemoveOptions everything = quietRemove();
    everything.IgnoreReusedObjects = false;
    for (int round = 0; round < rounds; ++round) {
        writing->add({processor(*writing, u"Part")}, quietTo(DataSource::TargetRepositoryLegacy));
        writing->add({holder(*writing, u"Box", processor(*writing, u"Part"))},
                     quietTo(DataSource::Session));
        // Promotes the part and rewrites the box's reference to it in the session.
        writing->add({processor(*writing, u"Part")}, quietTo(DataSource::UserInstall));
        std::vector<target::Object> gone{
            writing->get(target::testing::Holder::metaClass(), u"Box"),
            writing->get(target::Processor::metaClass(), u"Acme->Part")};
        writing->remove(gone, everything);
    }
    done = true;
    reader.join();
    EXPECT_EQ(badCopies, 0);
    EXPECT_EQ(process.size(DataSource::Session), 0u);
    EXPECT_EQ(process.size(DataSource::UserInstall), 0u);
    EXPECT_EQ(process.size(DataSource::TargetRepositoryLegacy), 0u);
}

}  // namespace
