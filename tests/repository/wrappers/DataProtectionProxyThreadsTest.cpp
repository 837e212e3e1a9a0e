#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Fixture.hpp"
#include "repository/internal/TargetRepositoryDataProtectionProxy.hpp"
#include "repository/sandbox/SandboxModel.hpp"

namespace {

using namespace wrappers;
using varnock::repository::internal::getSharedSandboxModel;
using varnock::repository::internal::TargetRepositoryDataProtectionProxy;

// The copies read layer objects; a layer model admits no reader while it is written, so copying
// must not overlap another thread's add or remove (ThreadSanitizer sees it when it does).
TEST(DataProtectionProxyThreadsTest, CopiesNeverOverlapAChangeOfTheLayers) {
    Process process;
    auto const writing = process.makeRepository();
    auto const proxy = std::make_shared<TargetRepositoryDataProtectionProxy>(
        process.makeRepository(), getSharedSandboxModel());
    writing->add({processor(*writing, u"Fixed")}, quietTo(DataSource::Session));

    constexpr int rounds = 200;
    std::atomic<bool> done{false};
    std::atomic<int> badCopies{0};
    std::thread reader([&] {
        while (!done) {
            for (auto const& copy : proxy->get(target::Processor::metaClass())) {
                if (!copy || copy->getId().empty() ||
                    process.layer[DataSource::Session]->contains(copy)) {
                    ++badCopies;
                }
            }
            auto const fixed = proxy->get(target::Processor::metaClass(), u"Acme->Fixed");
            if (!fixed || process.layer[DataSource::Session]->contains(fixed)) {
                ++badCopies;
            }
        }
    });
    for (int round = 0; round < rounds; ++round) {
        auto const name = u"Passing" + std::u16string(1, static_cast<char16_t>(u'A' + round % 26));
        writing->add({processor(*writing, name)}, quietTo(DataSource::Session));
        std::vector<target::Object> gone{
            writing->get(target::Processor::metaClass(), u"Acme->" + name)};
        writing->remove(gone, quietRemove());
    }
    done = true;
    reader.join();
    EXPECT_EQ(badCopies, 0);
    EXPECT_EQ(process.size(DataSource::Session), 1u);
}

}  // namespace
