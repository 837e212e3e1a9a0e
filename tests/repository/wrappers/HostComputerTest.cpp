/*
 * Checks the description of the host computer that initializeSessionModel puts into the session
 * layer. The fixture passes that function to the process as session initializer and then restores
 * the session, so each test starts from a freshly built description. The tests read it through the
 * repository and directly from the layer: which objects exist, what the language implementation
 * says, which ids find the processor, and what a further restore replaces.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fixture.hpp"
#include "repository/helpers/HostComputer.hpp"
#include "target/DataTypes.hpp"
#include "target/LanguageImplementation.hpp"

namespace {

using namespace wrappers;
using varnock::repository::internal::initializeSessionModel;

// Manufacturer and name joined by an arrow; the language implementation carries the same id.
constexpr char16_t const* hostId = u"Custom Processor->ZORBEL Host Computer";

class HostComputerTest : public ::testing::Test {
protected:
    // The restore is what the tests rely on to have the description in place, so it belongs before
    // the first lookup of the host.
    HostComputerTest() : process(initializeSessionModel) {
        repository = process.makeRepository();
        repository->restore(DataSource::Session);
    }

    // Looks the processor up anew on each call. That matters after a restore, which replaces the
    // object, so a result kept from earlier no longer stands for the current host.
    target::Processor host() const {
        return target::Processor(repository->get(target::Processor::metaClass(), hostId));
    }

    Process process;
    std::shared_ptr<ConcurrentRepository> repository;
};

// Compares the complete list in order, so an additional object, a missing one or a changed order
// fails: the processor comes first, then its language implementation, then the three aliases.
TEST_F(HostComputerTest, TheSessionHoldsExactlyTheDescriptionAfterARestore) {
    std::vector<std::u16string> classes;
    for (auto const& object : process.layer[DataSource::Session]->getObjects()) {
        classes.push_back(object->getMetaClassImpl().getQualifiedName());
    }
    EXPECT_EQ(classes,
              (std::vector<std::u16string>{u"target.Processor", u"target.LanguageImplementation",
                                           u"target.Alias", u"target.Alias", u"target.Alias"}));
    auto const cpu = host();
    ASSERT_TRUE(cpu);
    EXPECT_EQ(cpu->getManufacturer(), u"Custom Processor");
    EXPECT_EQ(cpu->getPlatform(), target::compatibility::HardwareImplementationPlatform::Target);
    std::vector<std::u16string> const aliases(cpu->getAliasList().begin(),
                                              cpu->getAliasList().end());
    EXPECT_EQ(aliases, (std::vector<std::u16string>{u"ZORBELHost", u"ZORBEL Host",
                                                    u"Generic->ZORBEL Host Computer"}));
    // The alias objects are separate from the processor's own alias list, so their target is
    // checked on its own.
    for (auto const& object : process.layer[DataSource::Session]->getObjects()) {
        if (object->getMetaClass() == target::Alias::metaClass()) {
            EXPECT_EQ(target::Alias(object)->getFor(), cpu);
        }
    }
}

TEST_F(HostComputerTest, TheLanguageImplementationDescribesTheHost) {
    auto const cpu = host();
    ASSERT_TRUE(cpu);
    // The size must be asserted before front is called, which is undefined on an empty vector.
    auto const implementations = cpu->getLanguageImplementations().toVector();
    ASSERT_EQ(implementations.size(), 1u);
    auto const li = implementations.front();
    EXPECT_EQ(li->getId(), hostId);
    std::vector<std::u16string> const params(li->getEnabledParams().begin(),
                                             li->getEnabledParams().end());
    EXPECT_EQ(params,
              (std::vector<std::u16string>{u"LargestAtomicInteger", u"LargestAtomicFloat"}));

    auto const types = li->getDataTypes();
    struct Expected {
        char const* name;
        target::DataType type;
        int size;
    };
    // Sizes of data types are in bits, as Char with 8 and Pointer with 64 show. Long is expected
    // to be 64 wide, the same as LongLong, whatever the width of long in the compiler that builds
    // the test.
    for (auto const& e : {
             Expected{"Char", types->getChar(), 8},
             Expected{"Short", types->getShort(), 16},
             Expected{"Int", types->getInt(), 32},
             Expected{"Long", types->getLong(), 64},
             Expected{"SizeT", types->getSizeT(), 64},
             Expected{"PtrDiffT", types->getPtrDiffT(), 64},
             Expected{"Pointer", types->getPointer(), 64},
             Expected{"Half", types->getHalf(), 16},
             Expected{"Float", types->getFloat(), 32},
             Expected{"Double", types->getDouble(), 64},
             Expected{"LongLong", types->getLongLong(), 64},
         }) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.type->getSize(), e.size);
    }
    // Half has a size of 16 in the table above and is still unsupported, so a size alone does not
    // tell whether a type can be used.
    EXPECT_FALSE(types->getHalf()->isSupported());
    EXPECT_TRUE(types->getLongLong()->isSupported());
    EXPECT_EQ(li->getWordSize(), 64);
    EXPECT_EQ(li->getAtomicIntegerSize(), 8);
    EXPECT_EQ(li->getAtomicFloatSize(), 0);
    EXPECT_EQ(li->getEndianess(), target::Endianess::Little);
    // C++ division truncates and every supported compiler shifts signed values arithmetically.
    EXPECT_EQ(li->getIntegerDivisionRounding(), target::numerical::IntegerRounding::Zero);
    EXPECT_TRUE(li->getArithmeticSignedIntegerRightShift());
}

TEST_F(HostComputerTest, TheProcessorAnswersToItsIdAndItsAliasesInAnyLetterCase) {
    auto const cpu = host();
    ASSERT_TRUE(cpu);
    // Covers the full id in lower case, an alias as written, the same alias in lower case, another
    // in upper case, and the alias that itself has the form of a full id.
    for (auto const* id : {u"custom processor->zorbel host computer", u"ZORBELHost", u"zorbelhost",
                           u"ZORBEL HOST", u"generic->zorbel host computer"}) {
        // Copying char16_t units into a narrow string keeps the text intact here because the ids
        // are plain ASCII.
        SCOPED_TRACE(std::string(id, id + std::char_traits<char16_t>::length(id)));
        EXPECT_EQ(repository->get(target::Processor::metaClass(), id), cpu);
    }
}

TEST_F(HostComputerTest, EveryRestoreRebuildsTheDescriptionAndDropsEverythingElse) {
    auto const before = host();
    // The extra processor raises the session from 5 objects to 6, which gives the restore
    // something to drop.
    repository->add({processor(*repository, u"Extra")}, quietTo(DataSource::Session));
    ASSERT_EQ(process.size(DataSource::Session), 6u);
    auto const listener = std::make_shared<CountingListener>();
    // Subscribed after the add, so that add does not show up in the counters.
    auto const subscription = process.layer[DataSource::Session]->subscribe(listener);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The first round restores the session alone, the second all layers; both have to lead to
        // the same state.
        if (round == 0) {
            repository->restore(DataSource::Session);
        } else {
            repository->restore();
        }
        EXPECT_EQ(process.size(DataSource::Session), 5u);
        EXPECT_FALSE(repository->get(target::Processor::metaClass(), u"Acme->Extra"));
        auto const after = host();
        ASSERT_TRUE(after);
        // The rebuilt processor has the same id but is a different object, so handles taken before
        // a restore must be looked up again.
        EXPECT_NE(after, before);
        EXPECT_TRUE(process.layer[DataSource::Session]->contains(after));
        // Counts of 1 and 3 after both rounds show that a restore starts over; appending to the
        // old description would make them grow.
        EXPECT_EQ(after->getLanguageImplementations().size(), 1u);
        EXPECT_EQ(after->getAliasList().size(), 3u);
    }
    // Neither counter can go below zero, so a sum of 0 means that both kinds of notification
    // stayed out during the restores.
    EXPECT_EQ(listener->added + listener->removed, 0);
}

}  // namespace
