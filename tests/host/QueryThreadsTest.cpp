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

// Two host threads join the same two host conditions into chains of their own at the same time,
// ask them and delete them: the shared operands are only read, and each thread's chain answers as
// its own joins say.
TEST(QueryThreadsTest, TwoThreadsJoinTheSameOperandsIntoChainsOfTheirOwn) {
    Host::get();
    support::Watchdog const watchdog(std::chrono::seconds(60), "two threads joining one operand");
    Array const two = number(2);
    Array const three = number(3);
    Array const yes = is(two.get());
    Array const no = is(three.get());
    constexpr int joins = 2000;
    // The first thread's chain ends "and no" and says false; the second's "or yes" and says true.
    std::vector<std::string> answers(2);
    std::barrier start(2);
    std::vector<std::thread> workers;
    for (int t = 0; t < 2; ++t) {
        workers.emplace_back([&, t] {
            start.arrive_and_wait();
            Array chain = driver::call(yes.get(), "and", {yes.get()});
            for (int i = 0; i < joins; ++i) {
                Array joined = i % 2 == 0 ? driver::call(chain.get(), "and", {yes.get()})
                                          : driver::call(no.get(), "or", {chain.get()});
                driver::deleteObjects(chain.get());
                chain = std::move(joined);
            }
            Array last = t == 0 ? driver::call(chain.get(), "and", {no.get()})
                                : driver::call(chain.get(), "or", {yes.get()});
            driver::deleteObjects(chain.get());
            answers[static_cast<std::size_t>(t)] = applied(last.get(), std::vector<int>{2});
            driver::deleteObjects(last.get());
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(answers, (std::vector<std::string>{"false", "true"}));
    EXPECT_EQ(applied(yes.get(), std::vector<int>{2}), "true");
    EXPECT_EQ(applied(no.get(), std::vector<int>{2}), "false");
}

}  // namespace
