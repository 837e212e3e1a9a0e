/*
 * Tests what adding objects to a layered repository returns, stores, prints and logs. The fixture
 * supplies a fresh set of layers for every test; a test fills them directly, calls add or promote,
 * and then compares object handles to tell a stored instance from the caller's own. Console
 * captures the printed report, while log checks work on the growth since a size taken beforehand.
 * The cases cover failed adds, new graphs, objects already present, promotion between layers,
 * suppressed output and an empty add.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Layers.hpp"
#include "foundation/core/except/IException.hpp"
#include "repository/results/AddResult.hpp"

namespace {

using namespace layers;
using varnock::repository::internal::AddResult;

// One object line of a report: indent, class name padded to width, quoted id.
std::u16string line(std::u16string const& className, std::u16string const& id, std::size_t width) {
    // The width must be at least the length of the class name, because the subtraction is unsigned
    // and would wrap to a huge count. A 5-character name with width 9 gets 4 spaces before the
    // quoted id.
    return std::u16string(8, u' ') + className + std::u16string(width - className.size(), u' ') +
           u"\"" + id + u"\"\n";
}

class AddTest : public ::testing::Test {
protected:
    // Quiet by default, so a test that checks the report has to pass false.
    AddOptions to(DataSource source, bool quiet = true) const {
        AddOptions options;
        options.DataSource = source;
        options.SuppressOutput = quiet;
        return options;
    }

    // Must stay declared before the reference below, which is bound to a member of it during
    // construction.
    Layers layers;
    TargetRepository& repository = layers.repository;
};

TEST_F(AddTest, AFailedAddPrintsAndLogsNothing) {
    struct Case {
        char const* what;
        TargetRepository* repository;
        DataSource source;
    };
    // With a session layer alone, an add to the user layer fails on finding its target, which
    // gives the missing-layer case.
    TargetRepository sessionOnly;
    sessionOnly.addDataContext(DataSource::Session, newMemoryLayer());
    for (auto const& c : {Case{"missing layer", &sessionOnly, DataSource::UserInstall},
                          Case{"read-only layer", &repository, DataSource::ZorbelInstall}}) {
        SCOPED_TRACE(c.what);
        // Taken per case, because the two cases use different repositories with logs of their own.
        auto const logged = c.repository->getLog()->getEntries().size();
        Console console;
        try {
            c.repository->add(objects({processor(*c.repository, u"Acme", u"Widget")}),
                              to(c.source, false));
            // Does not end the test, so the console and log checks and the remaining case still
            // run.
            ADD_FAILURE() << "expected a failure";
        } catch (std::out_of_range const& error) {
            // Ties the exception type to its case: a missing layer surfaces as the standard map
            // lookup error, a read-only one as the repository's own exception.
            EXPECT_EQ(c.source, DataSource::UserInstall);
            EXPECT_STREQ(error.what(), "map::at");
        } catch (varnock::repository::Exception<
                 targetrepository::Operations::InvalidAddOperation> const&) {
            EXPECT_EQ(c.source, DataSource::ZorbelInstall);
        }
        EXPECT_TRUE(console.writes().empty());
        EXPECT_EQ(c.repository->getLog()->getEntries().size(), logged);
    }
}

// The processor alone is passed in; its language implementation is added because the processor
// refers to it.
TEST_F(AddTest, ANewGraphReturnsTheCallersObjectsAndReportsThemInOneWrite) {
    auto const cpu = processor(repository, u"Acme", u"Widget");
    auto const li = languageImplementation(repository, u"L1");
    cpu->getLanguageImplementationsMutable().append(li);

    Console console;
    auto const added = repository.add(objects({cpu}), to(DataSource::Session, false));
    auto const writes = console.writes();

    // The caller's own instances, root first; the layer holds copies.
    ASSERT_EQ(added.size(), 2U);
    EXPECT_EQ(added[0], cpu);
    EXPECT_EQ(added[1], li);
    auto const storedCpu = layers.stored(cpu);
    ASSERT_TRUE(storedCpu);
    EXPECT_NE(storedCpu, cpu);
    EXPECT_TRUE(layers.holds(DataSource::Session, storedCpu));
    EXPECT_TRUE(layers.holds(DataSource::Session, layers.stored(li)));

    std::u16string const liClass = target::LanguageImplementation::metaClass()->getQualifiedName();
    std::u16string const cpuClass = target::Processor::metaClass()->getQualifiedName();
    // The longer class name is followed by four spaces and the shorter is padded to the same
    // column. With lengths 30 and 20 the width is 34, so the shorter name gets 14 spaces.
    std::size_t const width = 4 + std::max(liClass.size(), cpuClass.size());
    ASSERT_EQ(writes.size(), 1U);
    // The report lists the implementation before the processor, the reverse of the returned order.
    EXPECT_EQ(writes[0], u"Add results:\n    Added to the session:\n" +
                             line(liClass, u"L1", width) + line(cpuClass, u"Acme->Widget", width) +
                             u"\n");
    EXPECT_EQ(layers.logSize(), 2U);
}

TEST_F(AddTest, AnEqualObjectInTheSameOrAHigherLayerIsAReference) {
    layers.put(DataSource::UserInstall, objects({processor(repository, u"Acme", u"User")}));
    layers.put(DataSource::Session, objects({processor(repository, u"Acme", u"Session")}));
    // The processor made here serves just to look up its stored equal. Keeping both stored handles
    // lets the checks after the add show that neither instance was replaced.
    auto const userInstance = layers.stored(processor(repository, u"Acme", u"User"));
    auto const sessionInstance = layers.stored(processor(repository, u"Acme", u"Session"));
    auto const logged = layers.logSize();

    // Promotion never moves an object to a higher data source.
    Console console;
    auto const added = repository.add(objects({processor(repository, u"Acme", u"User"),
                                               processor(repository, u"Acme", u"Session")}),
                                      to(DataSource::Session, false));
    auto const writes = console.writes();

    EXPECT_TRUE(added.empty());
    EXPECT_EQ(layers.stored(processor(repository, u"Acme", u"User")), userInstance);
    EXPECT_EQ(layers.stored(processor(repository, u"Acme", u"Session")), sessionInstance);
    EXPECT_EQ(layers.size(DataSource::Session), 1U);
    EXPECT_EQ(layers.size(DataSource::UserInstall), 1U);

    auto const& entries = repository.getLog()->getEntries();
    // Both references are logged although nothing was added: one entry for the object in the user
    // layer and one for the object in the session.
    ASSERT_EQ(entries.size(), logged + 2);
    for (std::size_t i = logged; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].type(), typeid(AddResult::Reference));
    }
    ASSERT_EQ(writes.size(), 1U);
    EXPECT_NE(writes[0].find(u"Not added, already in the repository:\n"), std::u16string::npos);
    EXPECT_NE(writes[0].find(u"\"Acme->User\""), std::u16string::npos);
    EXPECT_NE(writes[0].find(u"\"Acme->Session\""), std::u16string::npos);
}

TEST_F(AddTest, PromotionMovesTheObjectAndRewritesReferencesInEveryWritableLayer) {
    auto const original = processor(repository, u"Acme", u"Widget");
    layers.put(DataSource::Session, objects({original, holder(repository, u"HS", original)}));
    auto const oldInstance = layers.stored(original);
    // The legacy holder refers to the session instance, as promotion never goes upwards.
    layers.put(DataSource::TargetRepositoryLegacy, objects({holder(repository, u"HL", original)}));
    layers.put(DataSource::UserInstall, objects({holder(repository, u"HU")}));
    auto const userHolder = repository.get(target::testing::Holder::metaClass(), u"HU");
    // The reference into the session is set by editing the layer directly, since adding the holder
    // together with its part would bring the processor into the user layer as well.
    layers.layer[DataSource::UserInstall]->edit(
        [&] { userHolder->setSingle(holderProperty(u"Part"), oldInstance); });

    auto const sessionHolder = repository.get(target::testing::Holder::metaClass(), u"HS");
    auto const legacyHolder = repository.get(target::testing::Holder::metaClass(), u"HL");
    // Confirms the starting point, so that the comparison with the new instance later proves a
    // rewrite.
    ASSERT_EQ(partOf(sessionHolder), oldInstance);
    ASSERT_EQ(partOf(legacyHolder), oldInstance);

    auto const equal = processor(repository, u"Acme", u"Widget");
    auto const logged = layers.logSize();
    auto const added = repository.add(objects({equal}), to(DataSource::UserInstall));

    ASSERT_EQ(added.size(), 1U);
    EXPECT_EQ(added[0], equal);
    auto const newInstance = layers.stored(equal);
    ASSERT_TRUE(newInstance);
    EXPECT_TRUE(layers.holds(DataSource::UserInstall, newInstance));
    EXPECT_FALSE(layers.holds(DataSource::Session, oldInstance));
    // A get by class spans the layers, so a single result shows that promotion left no duplicate
    // behind.
    EXPECT_EQ(repository.get(target::Processor::metaClass()),
              std::vector<target::Object>{newInstance});
    for (auto const& referring : {userHolder, sessionHolder, legacyHolder}) {
        EXPECT_EQ(partOf(referring), newInstance)
            << std::string(referring->getId().begin(), referring->getId().end());
    }

    // Only the add is logged; the removal from the former layer is not.
    auto const& entries = repository.getLog()->getEntries();
    ASSERT_EQ(entries.size(), logged + 1);
    EXPECT_EQ(entries.back().type(), typeid(AddResult::Promote));
}

TEST_F(AddTest, SuppressOutputStillLogsAndAnEmptyAddReportsNothingAdded) {
    {
        // The block ends this capture before the second Console is created.
        Console console;
        repository.add(objects({processor(repository, u"Acme", u"Widget")}),
                       to(DataSource::Session));
        EXPECT_TRUE(console.writes().empty());
        EXPECT_EQ(layers.logSize(), 1U);
    }
    Console console;
    EXPECT_TRUE(repository.add({}, to(DataSource::Session, false)).empty());
    EXPECT_EQ(console.writes(), std::vector<std::u16string>{u"Nothing was added."});
}

// Calls promote directly, without the step in which add stores a copy in the target layer.
// Promotion relies on that copy being there, since references are redirected to it.
TEST_F(AddTest, APromotedObjectMissingFromTheTargetLayerIsAnInternalError) {
    auto const cpu = processor(repository, u"Acme", u"Widget");
    layers.put(DataSource::Session, objects({cpu}));
    try {
        repository.promote(layers.stored(cpu), DataSource::Session, DataSource::UserInstall);
        FAIL() << "expected the internal error";
    } catch (std::logic_error const& error) {
        EXPECT_STREQ(error.what(), "Object to promote must exist in the target repository.");
    }
    // The session still holds its instance, so the missing copy has to be detected before anything
    // is removed from the former layer.
    EXPECT_TRUE(layers.holds(DataSource::Session, layers.stored(cpu)));
}

}  // namespace
