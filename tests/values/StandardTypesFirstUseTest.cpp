/*
 * Races two threads on the first use of each standard type handle and checks that both end up with
 * the handle from the registry. A latch lets them start together; one goes through the value
 * reader first, the other through standardType. A first use happens once per process, so each type
 * is raced once and its slot must still be empty at that point.
 */
#include <chrono>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Failures.hpp"
#include "ormel/meta/MetaRegistry.hpp"
#include "ormel/meta/StandardTypes.hpp"
#include "support/Watchdog.hpp"
#include "values/get.hpp"
#include "varnock/values/StandardTypes.hpp"

namespace {

using varnock::utilities::types::Variant;

struct Seen {
    ormel::meta::TypeImpl const* handle = nullptr;
    sample::Raised raised;
};

// Two threads read a value of element type E for the first time at the same moment. Each reads
// a list of another alternative, so the reader fails naming the expected type, and takes the
// standard handle.
template <class E>
void raceFirstUse(ormel::meta::Type const& slot, char16_t const* registryName) {
    SCOPED_TRACE(
        std::string(registryName, registryName + std::char_traits<char16_t>::length(registryName)));
    // An earlier use of the type in the same process that filled the slot fails here. The
    // assertion leaves just this helper, so the remaining types are still raced.
    ASSERT_FALSE(slot) << "the handle was filled before its first use";
    Variant const wrong = std::vector<ormel::ModelElement>{};

    std::latch start(2);
    Seen seen[2];
    // One thread starts with the reader, the other with the handle itself.
    auto reader = [&](Seen& out, bool readFirst) {
        auto readValue = [&] {
            out.raised = sample::raisedBy(
                [&] { (void)varnock::utilities::types::get<std::vector<E>>(wrong, u"input"); });
        };
        // Neither thread goes on until both have arrived; without this the first could finish
        // before the second starts, and nothing would be raced.
        start.arrive_and_wait();
        if (readFirst) {
            readValue();
        }
        out.handle = varnock::utilities::types::standardType<E>().get();
        if (!readFirst) {
            readValue();
        }
    };
    std::thread a(reader, std::ref(seen[0]), true);
    std::thread b(reader, std::ref(seen[1]), false);
    a.join();
    b.join();

    // Asked after the joins, so this lookup cannot come before either thread's first use.
    auto const registered = ormel::meta::internal::getPrimitiveTypeFromMetaRegistry(registryName);
    EXPECT_EQ(seen[0].handle, registered.get());
    EXPECT_EQ(seen[1].handle, registered.get());
    EXPECT_EQ(slot.get(), registered.get());
    EXPECT_EQ(seen[0].raised.id, "varnock:TypeManagement/InvalidTypeCollection");
    EXPECT_EQ(seen[0].raised, seen[1].raised);
}

TEST(StandardTypes, ConcurrentFirstUseGivesOneHandle) {
    // Must exist before the races start: if a thread hangs, its join never returns, and this ends
    // the process. The 60 seconds cover all eleven types together.
    support::Watchdog const watchdog(std::chrono::seconds(60), "first use of the standard types");
    using ormel::meta::StandardTypes;
    raceFirstUse<bool>(StandardTypes::booleanMeta, u"Boolean");
    raceFirstUse<signed char>(StandardTypes::integer8Meta, u"Integer8");
    raceFirstUse<short>(StandardTypes::integer16Meta, u"Integer16");
    raceFirstUse<int>(StandardTypes::integerMeta, u"Integer");
    raceFirstUse<long>(StandardTypes::integer64Meta, u"Integer64");
    raceFirstUse<unsigned char>(StandardTypes::uinteger8Meta, u"UInteger8");
    raceFirstUse<unsigned short>(StandardTypes::uinteger16Meta, u"UInteger16");
    raceFirstUse<unsigned int>(StandardTypes::unlimitedNaturalMeta, u"UnlimitedNatural");
    raceFirstUse<unsigned long>(StandardTypes::uinteger64Meta, u"UInteger64");
    raceFirstUse<double>(StandardTypes::realMeta, u"Real");
    raceFirstUse<std::u16string>(StandardTypes::stringMeta, u"String");
}

}  // namespace
