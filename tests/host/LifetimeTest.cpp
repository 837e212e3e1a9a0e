/*
 * Checks how long a host object keeps a reference to its model element, by reading the element's
 * reference count around the making, deleting and dropping of host arrays. Arrays announced for
 * one element share a single host object, which accounts for one reference however many arrays
 * there are.
 */
#include <gtest/gtest.h>

#include "HostSupport.hpp"
#include "host/binding/ObjectPolicy.hpp"
#include "support/Models.hpp"
#include "target/Processor.hpp"

namespace {

using namespace host;

// Writes the element out as a host array; the returned Array takes over the raw array left in out.
Array announced(target::Object const& object) {
    kelvo::KvsValue out;
    kelvo::factory::ArgumentTraits<target::Object>::write(object, out);
    return Array(out.array);
}

TEST(LifetimeTest, AHostObjectIsTheSameWhileItLivesAndReleasesItsElementWhenDeleted) {
    Host::get();
    auto const model = support::newModel();
    target::Object const cpu = support::make<target::Processor>(model, u"Lived");
    auto const before = cpu->getReferenceCount();

    Array const first = announced(cpu);
    Array const second = announced(cpu);
    EXPECT_EQ(hostObject(first.get()), hostObject(second.get()));
    EXPECT_EQ(cpu->getReferenceCount(), before + 1);

    driver::deleteObjects(first.get());
    EXPECT_EQ(cpu->getReferenceCount(), before);
    // The deletion went through first, yet second loses its element too, since both refer to one
    // host object.
    EXPECT_FALSE(element<target::Object>(second.get()));

    // A deleted object is not found again: the element gets a new one.
    Array const third = announced(cpu);
    EXPECT_NE(hostObject(third.get()), hostObject(first.get()));
    EXPECT_EQ(cpu->getReferenceCount(), before + 1);
}

TEST(LifetimeTest, TheLastArrayReleasesTheElement) {
    Host::get();
    auto const model = support::newModel();
    target::Object const cpu = support::make<target::Processor>(model, u"Released");
    auto const before = cpu->getReferenceCount();
    {
        Array const held = announced(cpu);
        // Adds two more uses of the same object, and the count still rises by just one.
        Array const list = objectArray({held.get(), held.get()});
        EXPECT_EQ(cpu->getReferenceCount(), before + 1);
    }
    EXPECT_EQ(cpu->getReferenceCount(), before);
    // Under LeakSanitizer: nothing of the model stays behind once it goes.
}

}  // namespace
