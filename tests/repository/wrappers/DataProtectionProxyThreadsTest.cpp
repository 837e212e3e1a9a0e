#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <cstdio>
#include "query/ElementQuery.hpp"

#include "Fixture.hpp"
#include "repository/helpers/HostComputer.hpp"
#include "repository/internal/TargetRepositoryDataProtectionProxy.hpp"
#include "repository/sandbox/SandboxModel.hpp"

namespace {

using namespace wrappers;
using varnock::repository::internal::getSharedSandboxModel;
using varnock::repository::internal::TargetRepositoryDataProtectionProxy;

// The copies read layer objects; a layer model admits no reader while it is written, so copying
// must not overlap another thread's change (ThreadSanitizer sees it when it does). Each restore
// of the session destroys the host computer that the reader copies, and builds it again.
TEST(DataProtectionProxyThreadsTest, CopiesNeverOverlapAChangeOfTheLayers) {
    Process process(varnock::repository::internal::initializeSessionModel);
    auto const writing = process.makeRepository();
    writing->restore(DataSource::Session);
    struct Fwd : varnock::repository::ITargetRepository {
        std::shared_ptr<ConcurrentRepository> r;
        target::Data create(ormel::meta::Class const& c) override { return r->create(c); }
        target::Data create(ormel::meta::Class const& c, std::vector<varnock::utilities::types::Variant> const& a) override { return r->create(c, a); }
        std::vector<target::Object> add(std::vector<target::Object> const& o, AddOptions p) override { return r->add(o, p); }
        std::vector<target::Object> get(ormel::meta::Class c) const override { return r->get(c); }
        std::vector<target::Object> get(varnock::repository::query::ElementQuery q) const override { return r->get(q); }
        target::Object get(ormel::meta::Class c, std::u16string i) const override { return r->get(c, i); }
        std::vector<target::Object> get(ormel::meta::Class c, std::vector<varnock::utilities::types::Variant> const& a) const override { return r->get(c, a); }
        void remove(std::vector<target::Object>& o, RemoveOptions const& p) override { r->remove(o, p); }
        void remove(std::vector<varnock::foundation::utils::Uuid>& o, RemoveOptions const& p) override { r->remove(o, p); }
        void restore() override { r->restore(); }
        void restore(DataSource s) override { r->restore(s); }
        std::unique_ptr<varnock::repository::IFileExport> getFileExport(varnock::repository::FileExportType t) override { return r->getFileExport(t); }
    };
    auto fwd = std::make_shared<Fwd>();
    fwd->r = process.makeRepository();
    auto const proxy = std::make_shared<TargetRepositoryDataProtectionProxy>(
        fwd, getSharedSandboxModel());

    constexpr int rounds = 2000;
    std::atomic<bool> done{false};
    std::atomic<int> copies{0};
    std::atomic<int> badCopies{0};
    std::thread reader([&] {
        while (!done) {
            for (auto const& copy : proxy->get(target::Processor::metaClass())) {
                target::Processor const cpu(copy);
                if (cpu->getId() != u"Custom Processor->ZORBEL Host Computer" ||
                    cpu->getLanguageImplementations().size() != 1 ||
                    process.layer[DataSource::Session]->contains(copy)) {
                    ++badCopies;
                }
                ++copies;
            }
        }
    });
    for (int round = 0; round < rounds; ++round) {
        writing->restore(DataSource::Session);
    }
    done = true;
    reader.join();
    std::printf("copies %d bad %d\n", copies.load(), badCopies.load());
    EXPECT_GT(copies, 0);
    EXPECT_EQ(badCopies, 0);
    EXPECT_EQ(process.size(DataSource::Session), 5u);
}

}  // namespace
