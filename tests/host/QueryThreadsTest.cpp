#include <gtest/gtest.h>

#include <barrier>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "QuerySupport.hpp"
#include "support/QuietOptions.hpp"
#include "support/Watchdog.hpp"
#include "target/FPGA.hpp"
#include "target/Processor.hpp"
#include "varnock/repository/createTargetRepository.hpp"

namespace {

using namespace host;

// One host query, shared by two host threads that get with it under different class names at
// the same time: each get uses its own class, and the shared query is never written.
TEST(QueryThreadsTest, TwoThreadsGetWithOneQueryUnderTheirOwnClasses) {
    Host::get();
    support::Watchdog const watchdog(std::chrono::seconds(60), "two gets with one query");
    auto const native = varnock::repository::createTargetRepository(false);
    for (ormel::meta::Class const& cls :
         {target::Processor::metaClass(), target::FPGA::metaClass()}) {
        target::Object object(native->create(cls));
        object->setName(u"Threads-Twin");
        native->add({object}, support::quietTo(varnock::repository::DataSource::Session));
    }
    Array const repo = repository();
    Array const name = text(u"Threads-Twin");
    Array const query = where(u"Name", is(name.get()).get());

    struct Run {
        std::u16string className;
        std::string expected;
        std::vector<std::string> seen;
    };
    std::vector<Run> runs = {{u"Processor", "target.Processor", {}}, {u"FPGA", "target.FPGA", {}}};
    std::barrier start(static_cast<std::ptrdiff_t>(runs.size()));
    std::vector<std::thread> workers;
    for (Run& run : runs) {
        workers.emplace_back([&] {
            Array const className = text(run.className);
            start.arrive_and_wait();
            for (int i = 0; i < 50; ++i) {
                Array const found = driver::call(repo.get(), "get", {className.get(), query.get()});
                run.seen.push_back(zxGetNumberOfElements(found.get()) == 1
                                       ? zxGetClassName(found.get())
                                       : "count " +
                                             std::to_string(zxGetNumberOfElements(found.get())));
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    for (Run const& run : runs) {
        EXPECT_EQ(run.seen, std::vector<std::string>(50, run.expected));
    }
}

}  // namespace
