/*
 * Exercises a memory layer's adding, promotion, removal, restore, lookup, reference rewriting and
 * subscriptions. The fixture offers one Session layer and a scratch helper: tests build objects in
 * scratch, pass them to the repository and then look for the stored copies in the layer. A scratch
 * object and its copy are different objects, so == tells them apart while equalTo compares their
 * content. Rollback is judged by the model's element count, and notifications by a recording
 * listener. Tests that need several layers, or an initializer, build their own LayeredRepository.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "LayeredRepository.hpp"
#include "TestObjects.hpp"
#include "repository/subscribe/FunctionListener.hpp"
#include "repository/subscribe/IListener.hpp"
#include "target/Board.hpp"
#include "target/LanguageImplementation.hpp"
#include "target/Processor.hpp"
#include "target/testing/TestingModel.hpp"
#include "varnock/errors/CommandMessages.hpp"
#include "varnock/errors/Exception.hpp"
#include "varnock/errors/OperationsMessages.hpp"
#include "varnock/repository/subscribe/ISubscription.hpp"

namespace varnock::repository::testing {
namespace {

using internal::AddResult;
using internal::RemoveResult;
using ::testing::_;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;
using ResultList = std::vector<utilities::any_of_base<AddResult>>;

namespace ops = targetrepository::Operations;

// Remembers what it was told; may run a hook while being told.
class RecordingListener : public subscribe::IListener {
public:
    // One inner list for each notification, so a test can tell one call with two results from two
    // calls with one.
    std::vector<std::vector<std::string>> added;
    std::vector<std::size_t> removed;
    // Runs after the call has been recorded, so a hook that throws or ends a subscription still
    // leaves its call in the lists. An empty hook is skipped.
    std::function<void()> whileTold;

    void notifyAdded(ResultList const& results) override {
        std::vector<std::string> kinds;
        for (auto const& result : results) {
            kinds.push_back(kindOf(result));
        }
        added.push_back(kinds);
        if (whileTold) {
            whileTold();
        }
    }
    void notifyRemoved(std::vector<RemoveResult> const& results) override {
        removed.push_back(results.size());
        if (whileTold) {
            whileTold();
        }
    }
};

class MemoryDataContextTest : public ::testing::Test {
protected:
    LayeredRepository repository;
    // Initialised from repository, which therefore has to stay declared above it.
    datacontext::MemoryDataContext& session = repository.addLayer(DataSource::Session);
    Scratch scratch;

    // The manufacturer becomes part of the identifier: u"M4" with the default gives u"Arm->M4",
    // while an empty manufacturer leaves the bare name.
    target::Processor processor(std::u16string const& name,
                                std::u16string const& manufacturer = u"Arm") const {
        auto p = scratch.make<target::Processor>(target::Processor::metaClass(), name);
        setText(p, u"Manufacturer", manufacturer);
        return p;
    }
    target::Object holder(std::u16string const& name) const {
        return scratch.make(target::testing::Holder::metaClass(), name);
    }
    // A processor with one language implementation.
    target::Processor processorWithLanguage(std::u16string const& name) const {
        auto p = processor(name);
        addItem(p, u"LanguageImplementations",
                scratch.make(target::LanguageImplementation::metaClass(), name + u" C"));
        return p;
    }
    // Counts nested elements as well as top-level objects, so it also reveals leftovers that
    // getObjects would not list.
    std::size_t elementCount() const {
        return repository.modelOf(DataSource::Session)->getElementCount();
    }
    // The subscription ends when its last pointer goes, so it is handed out through keep, which
    // the caller must hold for as long as it expects to be told.
    std::shared_ptr<RecordingListener> listen(std::shared_ptr<subscribe::ISubscription>& keep) {
        auto listener = std::make_shared<RecordingListener>();
        keep = session.subscribe(listener);
        return listener;
    }
};

TEST_F(MemoryDataContextTest, AddCopiesTheGraphAndRecordsEachTargetObjectInWalkOrder) {
    auto p = processorWithLanguage(u"M4");
    auto results = repository.addTo(DataSource::Session, {p});

    // Taken from the scratch processor: results name the objects that were passed in or reached
    // from them, not their copies.
    auto language = items(p, u"LanguageImplementations").at(0);
    EXPECT_THAT(describe(results), ElementsAre(Pair("Add", p), Pair("Add", language)));
    EXPECT_EQ(results.at(0).get()->getSource(), DataSource::Session);

    auto stored = session.getTargetObject(target::Processor::metaClass(), u"Arm->M4");
    ASSERT_TRUE(stored);
    // The copy has the same content but is another object, and contains goes by the object itself,
    // so the original is not in the layer.
    EXPECT_FALSE(stored == p);
    EXPECT_TRUE(stored->equalTo(p));
    EXPECT_TRUE(session.contains(stored));
    EXPECT_FALSE(session.contains(p));
    // The language implementation is a top-level object of its own; the processor refers to it.
    EXPECT_EQ(session.getObjects().size(), 2U);
    EXPECT_TRUE(session.contains(target::Object(items(stored, u"LanguageImplementations").at(0))));
}

TEST_F(MemoryDataContextTest, AddOfAnEqualObjectIsAReferenceAndCopiesNothing) {
    repository.addTo(DataSource::Session, {processorWithLanguage(u"M4")});
    auto const before = elementCount();
    // Both listeners subscribe after the first add, so that they hear only of the second.
    std::shared_ptr<subscribe::ISubscription> keep;
    auto listener = listen(keep);
    auto functionCalls = 0;
    auto functionSubscription = session.subscribe(
        std::make_shared<subscribe::FunctionListener>([&functionCalls] { ++functionCalls; }));

    // A new scratch graph with the same content. The walk stops at the processor, so its language
    // implementation gets no result.
    auto again = processorWithLanguage(u"M4");
    auto results = repository.addTo(DataSource::Session, {again});

    // Nothing is recorded for what the equal object reaches.
    EXPECT_THAT(describe(results), ElementsAre(Pair("Reference", again)));
    EXPECT_EQ(elementCount(), before);
    // Listeners hear of an add made only of references; a function listener does not act on it.
    EXPECT_THAT(listener->added, ElementsAre(ElementsAre("Reference")));
    EXPECT_EQ(functionCalls, 0);
}

TEST_F(MemoryDataContextTest, ConflictingObjectRaisesAndLeavesTheLayerAsItWas) {
    repository.addTo(DataSource::Session, {processor(u"M4")});
    auto const before = elementCount();
    std::shared_ptr<subscribe::ISubscription> keep;
    auto listener = listen(keep);

    // The holder and the new object are met before the conflicting processor.
    auto h = holder(u"Board");
    addItem(h, u"Items", processor(u"New"));
    auto conflicting = processor(u"M4");
    // Name and manufacturer stay the same, so the identifier is still u"Arm->M4" while the content
    // differs. That makes it a conflict and not a reference.
    setText(conflicting, u"Vendor", u"Another");
    addItem(h, u"Items", conflicting);

    try {
        repository.addTo(DataSource::Session, {h});
        // Reached only if the add did not throw.
        FAIL() << "no ObjectAlreadyInRepository";
    } catch (Exception<targetrepository::Command::ObjectAlreadyInRepository> const& e) {
        using Argument = resource_core::BaseMsgID::Argument;
        EXPECT_THAT(e.GetBaseMsgIDObj().arguments(),
                    ElementsAre(Argument(std::u16string(u"Arm->M4")),
                                Argument(std::string("target.Processor")),
                                Argument(std::u16string(u"Processor"))));
    }
    // The failure comes after the holder and u"New" were met, so the unchanged count and the two
    // failed lookups show that nothing of them stays behind.
    EXPECT_EQ(elementCount(), before);
    EXPECT_FALSE(session.getTargetObject(target::testing::Holder::metaClass(), u"Board"));
    EXPECT_FALSE(session.getTargetObject(target::Processor::metaClass(), u"Arm->New"));
    EXPECT_THAT(listener->added, IsEmpty());
}

TEST_F(MemoryDataContextTest, PromotionOnlyGoesToALowerWritableLayer) {
    using enum DataSource;
    struct Case {
        DataSource stored;
        DataSource addedTo;
        std::vector<DataSource> readOnly;
        char const* expected;
    };
    // Each row reads: stored in, added to, read-only sources, expected kind. An object stored in
    // Session and added to UserInstall is promoted; the opposite direction gives a reference, as
    // does adding to the same layer. In the last three rows either the storing or the receiving
    // source is read-only, and nothing is promoted.
    Case const cases[] = {
        {Session, UserInstall, {}, "Promote"},
        {TargetRepositoryLegacy, Session, {}, "Promote"},
        {TargetRepositoryLegacy, UserInstall, {}, "Promote"},
        {UserInstall, Session, {}, "Reference"},
        {Session, Session, {}, "Reference"},
        {ZorbelInstall, Session, {ZorbelInstall}, "Reference"},
        {Session, ZorbelInstall, {ZorbelInstall}, "Reference"},
        {TargetRepositoryLegacy, Session, {TargetRepositoryLegacy}, "Reference"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stored in " << static_cast<int>(c.stored)
                                          << ", added to " << static_cast<int>(c.addedTo));
        // A new repository for each row, as copies left by an earlier row would change what the
        // lookup finds.
        LayeredRepository layers;
        for (auto source : {ZorbelInstall, UserInstall, Session, TargetRepositoryLegacy}) {
            layers.addLayer(source);
        }
        for (auto source : c.readOnly) {
            layers.setReadOnly(source);
        }
        // This works for read-only sources too, because the mark is only an answer given by the
        // repository.
        layers.addTo(c.stored, {processor(u"M4")});
        auto stored = layers.layer(c.stored).getObjects().at(0);

        auto again = processor(u"M4");
        auto results = layers.addTo(c.addedTo, {again});

        ASSERT_EQ(results.size(), 1U);
        EXPECT_EQ(kindOf(results[0]), c.expected);
        auto copied =
            layers.layer(c.addedTo).getTargetObject(target::Processor::metaClass(), u"Arm->M4");
        if (std::string(c.expected) == "Promote") {
            // The cast to a reference throws std::bad_cast if the result is of another kind, so
            // the checks below cannot run on a wrong one.
            auto const& promote = dynamic_cast<AddResult::Promote const&>(*results[0].get());
            EXPECT_TRUE(promote.getObject() == again);
            EXPECT_TRUE(promote.getPreviousObject() == stored);
            EXPECT_EQ(promote.getPreviousSource(), c.stored);
            ASSERT_TRUE(copied);
            // The receiving layer gets an object of its own; the promotion does not share the
            // previous one.
            EXPECT_FALSE(copied == stored);
        } else if (c.stored != c.addedTo) {
            // Not checked when both sources are the same, since the lookup would then rightly find
            // the object stored first.
            EXPECT_FALSE(copied);
        }
    }
}

TEST_F(MemoryDataContextTest, NestedEqualObjectIsReferredToInsteadOfCopied) {
    repository.addTo(DataSource::Session, {processor(u"M4")});
    auto stored = session.getObjects().at(0);

    auto h = holder(u"Board");
    auto equal = processor(u"M4");
    // The same object is reached twice, through u"Part" and through u"Items". Each path records
    // its own reference, hence two equal pairs after the holder.
    setRef(h, u"Part", equal);
    addItem(h, u"Items", equal);
    auto results = repository.addTo(DataSource::Session, {h});

    EXPECT_THAT(describe(results),
                ElementsAre(Pair("Add", h), Pair("Reference", equal), Pair("Reference", equal)));
    auto copy = session.getTargetObject(target::testing::Holder::metaClass(), u"Board");
    ASSERT_TRUE(copy);
    // The links of the copy lead to the object already in the layer, neither back into scratch nor
    // to a second copy. That leaves two objects: the holder and the processor.
    EXPECT_TRUE(getRef(copy, u"Part") == stored);
    EXPECT_THAT(items(copy, u"Items"), ElementsAre(stored));
    EXPECT_EQ(session.getObjects().size(), 2U);
}

TEST_F(MemoryDataContextTest, TwoRootsReachingOneStoredObjectEachRecordAReference) {
    repository.addTo(DataSource::Session, {processor(u"M4")});
    auto first = holder(u"A");
    auto second = holder(u"B");
    // Equal in content but two objects, so the results show which of them was met from which root.
    auto m4 = processor(u"M4");
    auto alsoM4 = processor(u"M4");
    setRef(first, u"Part", m4);
    setRef(second, u"Part", alsoM4);

    auto results = repository.addTo(DataSource::Session, {first, second});

    // The first root and what it reaches come before the second root. The reference already
    // recorded for m4 does not suppress the one for alsoM4.
    EXPECT_THAT(describe(results), ElementsAre(Pair("Add", first), Pair("Reference", m4),
                                               Pair("Add", second), Pair("Reference", alsoM4)));
}

TEST_F(MemoryDataContextTest, HiddenAssociationsAreFollowedOnlyWhenAsked) {
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "with hidden associations" : "without hidden associations");
        // Each pass gets its own layer; otherwise the holder of the first pass would already be
        // stored in the second.
        LayeredRepository layers;
        auto& layer = layers.addLayer(DataSource::Session);
        auto h = holder(u"H");
        auto single = holder(u"Single");
        auto listed = holder(u"Listed");
        setRef(h, u"HiddenRef", single);
        addItem(h, u"HiddenItems", listed);

        auto results = layers.addTo(DataSource::Session, {h}, hidden);

        auto copy = layer.getTargetObject(target::testing::Holder::metaClass(), u"H");
        ASSERT_TRUE(copy);
        if (hidden) {
            // The order in which the two hidden associations are followed is left open here.
            EXPECT_THAT(describe(results), UnorderedElementsAre(Pair("Add", h), Pair("Add", single),
                                                                Pair("Add", listed)));
            EXPECT_TRUE(getRef(copy, u"HiddenRef") ==
                        layer.getTargetObject(target::testing::Holder::metaClass(), u"Single"));
            EXPECT_EQ(items(copy, u"HiddenItems").size(), 1U);
        } else {
            EXPECT_THAT(describe(results), ElementsAre(Pair("Add", h)));
            EXPECT_EQ(layer.getObjects().size(), 1U);
            // A link that was not followed stays unset in the copy; it must not point at the
            // scratch object outside the layer.
            EXPECT_FALSE(isSet(copy, u"HiddenRef"));
            EXPECT_THAT(items(copy, u"HiddenItems"), IsEmpty());
        }
    }
}

TEST_F(MemoryDataContextTest, AliasCheckAppliesToExactAliasesWhoseIdentifierIsTaken) {
    struct Case {
        ormel::meta::Class cls;
        std::u16string name;
        bool conflicts;
    };
    // The first name equals the stored identifier u"Arm->M4" except for case, which is enough for
    // a conflict. The second is free. The third is taken as well, but its class is SpecialAlias
    // and not Alias itself, so the check passes it over.
    Case const cases[] = {
        {target::Alias::metaClass(), u"arm->m4", true},
        {target::Alias::metaClass(), u"Fast", false},
        {target::testing::SpecialAlias::metaClass(), u"Arm->M4", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(bq::i18n::to_string(c.name));
        LayeredRepository layers;
        auto& layer = layers.addLayer(DataSource::Session);
        layers.addTo(DataSource::Session, {processor(u"M4")});
        auto alias = scratch.make<target::Alias>(c.cls, c.name);
        // A fresh processor equal to the stored one, so the alias resolves to a reference and adds
        // no second processor.
        alias->setFor(processor(u"M4"));

        if (c.conflicts) {
            try {
                layers.addTo(DataSource::Session, {alias});
                FAIL() << "no AliasIdConflictsWithObjectId";
            } catch (Exception<targetrepository::Command::AliasIdConflictsWithObjectId> const& e) {
                using Argument = resource_core::BaseMsgID::Argument;
                // The message carries the alias name as the caller wrote it, u"arm->m4", not the
                // spelling of the stored identifier.
                EXPECT_THAT(
                    e.GetBaseMsgIDObj().arguments(),
                    ElementsAre(Argument(c.name), Argument(std::string("target.Processor"))));
            }
            EXPECT_EQ(layer.getObjects().size(), 1U);
        } else {
            auto results = layers.addTo(DataSource::Session, {alias});
            // The wildcard stands for the processor made inline above, which has no variable to
            // compare with.
            EXPECT_THAT(describe(results), ElementsAre(Pair("Add", alias), Pair("Reference", _)));
            EXPECT_EQ(layer.getObjects().size(), 2U);
        }
    }
}

TEST_F(MemoryDataContextTest, InvalidNewObjectIsRefusedAndNothingIsAdded) {
    auto h = holder(u"H");
    // The alias stands for nothing, which makes it invalid. It is reached only through the holder,
    // so the count of zero below shows that the valid root is not kept either.
    setRef(h, u"Part", scratch.make<target::Alias>(target::Alias::metaClass(), u"Nowhere"));

    EXPECT_THROW(repository.addTo(DataSource::Session, {h}), std::invalid_argument);
    EXPECT_EQ(elementCount(), 0U);
}

TEST_F(MemoryDataContextTest, UnsupportedClassIsRefusedAsARootOnly) {
    auto language = scratch.make(target::LanguageImplementation::metaClass(), u"C");
    // The language implementation comes with its data types, so this offers an owned element as a
    // root without its owner.
    target::Object dataTypes(getRef(language, u"DataTypes"));

    try {
        repository.addTo(DataSource::Session, {dataTypes});
        FAIL() << "no TargetDataTypeNotSupported";
    } catch (Exception<targetrepository::Command::TargetDataTypeNotSupported> const& e) {
        using Argument = resource_core::BaseMsgID::Argument;
        EXPECT_THAT(e.GetBaseMsgIDObj().arguments(),
                    ElementsAre(Argument(std::string("target.DataTypes"))));
    }
    EXPECT_EQ(elementCount(), 0U);

    // Reached from a root, the same class is copied with its owner.
    auto results = repository.addTo(DataSource::Session, {language});
    // One result although the data types were copied too: an owned element goes with its owner and
    // gets no result of its own.
    EXPECT_THAT(describe(results), ElementsAre(Pair("Add", language)));
    auto copy = session.getObjects().at(0);
    EXPECT_TRUE(getRef(copy, u"DataTypes"));
    EXPECT_TRUE(copy->equalTo(language));
}

TEST_F(MemoryDataContextTest, EmptyAddOpensAWriterAndTellsNobody) {
    std::shared_ptr<subscribe::ISubscription> keep;
    auto listener = listen(keep);

    // Without roots there are no results, and an add without results is not announced.
    EXPECT_THAT(repository.addTo(DataSource::Session, {}), IsEmpty());
    EXPECT_THAT(listener->added, IsEmpty());
    // edit holds the layer's single writer. That the empty add fails inside it shows that add asks
    // for a writer before it knows whether there is work.
    session.edit([&] {
        EXPECT_THROW(repository.addTo(DataSource::Session, {}), Exception<ops::InvalidOperation>);
    });
}

TEST_F(MemoryDataContextTest, OnlyOneWriterAtATime) {
    auto writer = session.createWriter();
    EXPECT_THROW(session.createWriter(), Exception<ops::InvalidOperation>);
    EXPECT_THROW(session.edit([] {}), Exception<ops::InvalidOperation>);
    // Commit is what frees the layer for the next writer: the last line of the test succeeds while
    // this writer is still in scope.
    writer->commit();
    // A writer is good for one commit; a second one raises instead of doing nothing.
    EXPECT_THROW(writer->commit(), Exception<ops::WriterCancelled>);
    EXPECT_NO_THROW(session.createWriter());
}

TEST_F(MemoryDataContextTest, ChangeStartedFromInsideAChangeFailsAndTheOuterChangeRollsBack) {
    auto model = repository.modelOf(DataSource::Session);
    // The inner restore needs a writer of its own while edit holds the only one. Its exception
    // leaves the callback and makes edit roll back.
    EXPECT_THROW(session.edit([&] {
        // Creates an element before the failure, so that there is something to roll back; the
        // count of zero would prove nothing otherwise.
        target::Processor::metaClass()->instantiate(model, boost::uuids::nil_uuid());
        session.restore(repository);
    }),
                 Exception<ops::InvalidOperation>);
    EXPECT_EQ(elementCount(), 0U);
    // The model must be frozen again after a failed change, not only emptied of the new element.
    EXPECT_FALSE(model->isThawed());
}

TEST_F(MemoryDataContextTest, CommitNotAppliedRaisesAndTellsNobody) {
    std::shared_ptr<subscribe::ISubscription> keep;
    auto listener = listen(keep);
    // Set right before the add, so that it is the add's own commit that gets this result.
    repository.modelOf(DataSource::Session)->setNextCommitResult(0);

    EXPECT_THROW(repository.addTo(DataSource::Session, {processor(u"M4")}),
                 Exception<ops::RepositoryEditNotApplied>);
    // The new processor is gone again, and listeners hear nothing, because they are told only of
    // changes that took effect.
    EXPECT_EQ(elementCount(), 0U);
    EXPECT_THAT(listener->added, IsEmpty());
}

TEST_F(MemoryDataContextTest, RemoveTakesEachContainedObjectOnceAndTellsOnce) {
    repository.addTo(DataSource::Session, {processor(u"A"), processor(u"B"), processor(u"C")});
    auto stored = session.getObjects();
    ASSERT_EQ(stored.size(), 3U);
    std::shared_ptr<subscribe::ISubscription> keep;
    auto listener = listen(keep);
    auto functionCalls = 0;
    auto functionSubscription = session.subscribe(
        std::make_shared<subscribe::FunctionListener>([&functionCalls] { ++functionCalls; }));

    // Six entries, three removals: the empty object and the equal processor from scratch are not
    // in the layer, and the second stored[0] is a repeat. The remaining entries keep their order.
    auto results = session.remove(
        {stored[0], target::Object(), processor(u"A"), stored[1], stored[0], stored[2]});

    ASSERT_EQ(results.size(), 3U);
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_TRUE(results[i].isRemoved());
        EXPECT_EQ(results[i].getSource(), DataSource::Session);
    }
    // Identifier and class can still be read from the result although the object itself has left
    // the layer.
    EXPECT_EQ(results[0].getUuid().getId(), u"Arm->A");
    EXPECT_EQ(results[0].getUuid().getMetaClass(), target::Processor::metaClass());
    EXPECT_THAT(session.getObjects(), IsEmpty());
    // Asking about a removed object gives a plain no and does not fail.
    EXPECT_FALSE(session.contains(stored[0]));
    // One notification carrying three results, not three notifications.
    EXPECT_THAT(listener->removed, ElementsAre(3U));
    EXPECT_EQ(functionCalls, 1);
}

TEST_F(MemoryDataContextTest, RemoveOfNothingContainedOpensNoWriterAndTellsNobody) {
    std::shared_ptr<subscribe::ISubscription> keep;
    auto listener = listen(keep);
    // edit already holds the only writer, so a remove that asked for one would throw here. Unlike
    // add, remove first finds out whether there is anything to do.
    session.edit([&] {
        EXPECT_THAT(session.remove({}), IsEmpty());
        EXPECT_THAT(session.remove({processor(u"Elsewhere")}), IsEmpty());
    });
    EXPECT_THAT(listener->removed, IsEmpty());
}

TEST_F(MemoryDataContextTest, RestoreRebuildsFromTheInitializerAndTellsNobody) {
    LayeredRepository layers;
    // The initializer fills the model that restore rebuilds. It sets no manufacturer, so the
    // identifier is just u"Host".
    auto& layer = layers.addLayer(DataSource::Session, [](ormel::Model model) {
        auto host = target::Processor::metaClass()->instantiate(model, boost::uuids::nil_uuid());
        host.getImpl().initialize();
        target::Object(host)->setName(u"Host");
    });
    layers.addTo(DataSource::Session, {processor(u"M4")});
    auto listener = std::make_shared<RecordingListener>();
    auto subscription = layer.subscribe(listener);

    layer.restore(layers);
    // The second restore shows that the content is replaced: one host remains, not two.
    layer.restore(layers);

    auto objects = layer.getObjects();
    ASSERT_EQ(objects.size(), 1U);
    EXPECT_EQ(objects[0]->getId(), u"Host");
    EXPECT_THAT(listener->added, IsEmpty());
    EXPECT_THAT(listener->removed, IsEmpty());

    // Without initializer the layer ends empty.
    repository.addTo(DataSource::Session, {processor(u"M4")});
    session.restore(repository);
    EXPECT_THAT(session.getObjects(), IsEmpty());
}

TEST_F(MemoryDataContextTest, FailingRestoreKeepsTheLayer) {
    LayeredRepository layers;
    auto& layer = layers.addLayer(DataSource::Session,
                                  [](ormel::Model) { throw std::runtime_error("no host"); });
    layers.addTo(DataSource::Session, {processor(u"M4")});

    // The exception from the initializer reaches the caller, and the processor added before is
    // still there, so the old content is not lost to a rebuild that fails.
    EXPECT_THROW(layer.restore(layers), std::runtime_error);
    EXPECT_EQ(layer.getObjects().size(), 1U);

    LayeredRepository empty;
    // Passing nullptr replaces the default initializer, which does nothing, with an empty
    // std::function. Calling that throws std::bad_function_call, and the layer survives this
    // failure as well.
    auto& withoutFunction = empty.addLayer(DataSource::Session, nullptr);
    empty.addTo(DataSource::Session, {processor(u"M4")});
    EXPECT_THROW(withoutFunction.restore(empty), std::bad_function_call);
    EXPECT_EQ(withoutFunction.getObjects().size(), 1U);
}

TEST_F(MemoryDataContextTest, UpdateObjectReferencesRewritesSingleAndCollectionReferences) {
    auto oldP = processor(u"Old");
    auto newP = processor(u"New");
    auto other = processor(u"Other");
    auto h = holder(u"H");
    setRef(h, u"Part", oldP);
    setRef(h, u"Other", other);
    addItem(h, u"Items", oldP);
    addItem(h, u"Items", other);
    // The old processor is listed a second time on purpose, to show that every occurrence is
    // rewritten.
    addItem(h, u"Items", oldP);
    auto all = scratch.make(target::testing::AllTypes::metaClass(), u"All");
    addItem(all, u"RefSet", oldP);
    addItem(all, u"RefSet", other);
    // The old and the other processor are not roots; they get into the layer because the holder
    // refers to them. The new one is referred to by nothing yet and has to be added itself.
    repository.addTo(DataSource::Session, {h, all, newP});
    auto find = [&](ormel::meta::Class const& cls, std::u16string const& id) {
        return session.getTargetObject(cls, id);
    };
    // The update works on objects of the layer, so the stored copies are looked up first; the
    // scratch objects would not do.
    auto storedOld = find(target::Processor::metaClass(), u"Arm->Old");
    auto storedNew = find(target::Processor::metaClass(), u"Arm->New");
    auto storedOther = find(target::Processor::metaClass(), u"Arm->Other");
    auto storedH = find(target::testing::Holder::metaClass(), u"H");
    auto storedAll = find(target::testing::AllTypes::metaClass(), u"All");
    std::shared_ptr<subscribe::ISubscription> keep;
    auto listener = listen(keep);

    session.updateObjectReferences(storedOld, storedNew);

    EXPECT_TRUE(getRef(storedH, u"Part") == storedNew);
    EXPECT_TRUE(getRef(storedH, u"Other") == storedOther);
    // Old, Other, Old becomes New, Other, New: the list keeps its order and its repeated entry.
    EXPECT_THAT(items(storedH, u"Items"), ElementsAre(storedNew, storedOther, storedNew));
    EXPECT_THAT(items(storedAll, u"RefSet"), UnorderedElementsAre(storedNew, storedOther));
    // Only the references move. The old object stays in the layer until it is removed, and
    // listeners are not told of the rewrite.
    EXPECT_TRUE(session.contains(storedOld));
    EXPECT_THAT(listener->added, IsEmpty());
    EXPECT_THAT(listener->removed, IsEmpty());

    // Nothing refers to the old object any more: an empty change.
    EXPECT_NO_THROW(session.updateObjectReferences(storedOld, storedNew));
    EXPECT_THAT(items(storedH, u"Items"), ElementsAre(storedNew, storedOther, storedNew));
}

TEST_F(MemoryDataContextTest, GetTargetObjectMatchesIdentifiersAndExactAliases) {
    // Empty manufacturers keep the identifiers equal to the names, so the cases below can be
    // written without a prefix.
    auto m4 = processor(u"Cortex-M4", u"");
    // Each accented letter is written as a plain letter followed by a combining accent, while the
    // lookup below uses the single precomposed character.
    auto decomposed = processor(u"e\u0301te\u0301", u"");
    auto street = processor(u"Stra\u00dfe", u"");
    auto sub = scratch.make(target::testing::SpecialProcessor::metaClass(), u"Sub");
    auto board = scratch.make(target::Board::metaClass(), u"Board");
    repository.addTo(DataSource::Session,
                     {m4, decomposed, street, sub, board, scratch.alias(u"m4", m4),
                      scratch.alias(u"board alias", board)});
    auto special = scratch.make<target::Alias>(target::testing::SpecialAlias::metaClass(), u"sp");
    // Stands for the same processor as the alias u"m4", so only the alias class can explain why
    // u"sp" finds nothing.
    special->setFor(m4);
    repository.addTo(DataSource::Session, {special});
    // An alias standing for nothing can only be put in place directly.
    session.edit([&] {
        auto model = repository.modelOf(DataSource::Session);
        auto empty = target::Alias::metaClass()->instantiate(model, boost::uuids::nil_uuid());
        target::Object(empty)->setName(u"nothing");
    });

    auto const processorClass = target::Processor::metaClass();
    auto storedM4 = session.getTargetObject(processorClass, u"Cortex-M4");
    ASSERT_TRUE(storedM4);
    struct Case {
        ormel::meta::Class cls;
        std::u16string id;
        std::u16string expectedId;  // empty: no answer
    };
    // Case does not matter, and u"STRASSE" finds the name with a sharp s, where one letter folds
    // to two. u"M4" asked for as a processor follows the alias to u"Cortex-M4", but asked for as
    // an alias gives the alias itself. u"board alias" leads to a board, so it is no answer for a
    // processor. u"Sub" is found only under its exact class, and a mere beginning such as
    // u"Cortex-M" does not match.
    Case const cases[] = {
        {processorClass, u"cortex-m4", u"Cortex-M4"},
        {processorClass, u"CORTEX-M4", u"Cortex-M4"},
        {processorClass, u"M4", u"Cortex-M4"},
        {target::Alias::metaClass(), u"M4", u"m4"},
        {processorClass, u"\u00e9t\u00e9", u"e\u0301te\u0301"},
        {processorClass, u"STRASSE", u"Stra\u00dfe"},
        {processorClass, u"sp", u""},
        {processorClass, u"board alias", u""},
        {target::Board::metaClass(), u"BOARD ALIAS", u"Board"},
        {processorClass, u"nothing", u""},
        {processorClass, u"Sub", u""},
        {target::testing::SpecialProcessor::metaClass(), u"sub", u"Sub"},
        {processorClass, u"Cortex-M", u""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(bq::i18n::to_string(c.id));
        auto found = session.getTargetObject(c.cls, c.id);
        if (c.expectedId.empty()) {
            EXPECT_FALSE(found) << ::testing::PrintToString(ormel::ModelElement(found));
        } else {
            ASSERT_TRUE(found);
            // Compares with the stored spelling, which can differ from the one asked for.
            EXPECT_EQ(found->getId(), c.expectedId);
            EXPECT_TRUE(session.contains(found));
        }
    }
}

TEST_F(MemoryDataContextTest, ForEachWalksNestedElementsInTableOrderUntilFalse) {
    repository.addTo(
        DataSource::Session,
        {processor(u"A"), scratch.make(target::LanguageImplementation::metaClass(), u"C")});
    std::vector<ormel::ModelElement> visited;
    session.forEach([&](target::Object const& object) {
        visited.push_back(object);
        return true;
    });
    // The language implementation brings its data types with it.
    EXPECT_GT(visited.size(), session.getObjects().size());
    // Every element of the model is visited exactly as often as it is counted, nested ones
    // included.
    EXPECT_EQ(visited.size(), elementCount());
    EXPECT_TRUE(visited.at(0) == session.getObjects().at(0));

    std::size_t calls = 0;
    // The first call returns true as 1 < 2, the second returns false as 2 < 2, so the walk ends
    // after two calls although more elements follow.
    session.forEach([&](target::Object const&) { return ++calls < 2; });
    EXPECT_EQ(calls, 2U);
}

TEST_F(MemoryDataContextTest, ReleasedSubscriptionIsNotToldAndLeavesOnTheNextSubscribe) {
    auto listener = std::make_shared<RecordingListener>();
    auto subscription = session.subscribe(listener);
    // Includes the pointer held by this test, so only the difference from this number means
    // anything.
    auto const heldByLayer = listener.use_count();
    subscription.reset();

    repository.addTo(DataSource::Session, {processor(u"A")});
    EXPECT_THAT(listener->added, IsEmpty());
    // The ended subscription is skipped when the layer tells its listeners, but its entry still
    // holds the listener.
    EXPECT_EQ(listener.use_count(), heldByLayer);

    // Subscribing is what clears out ended entries, and with them the layer's hold on the old
    // listener.
    auto next = session.subscribe(std::make_shared<RecordingListener>());
    EXPECT_EQ(listener.use_count(), heldByLayer - 1);
}

TEST_F(MemoryDataContextTest, ListenersAreToldInOrderAndMayChangeTheirSubscriptions) {
    std::vector<std::string> order;
    std::shared_ptr<subscribe::ISubscription> first;
    std::shared_ptr<subscribe::ISubscription> second;
    std::shared_ptr<subscribe::ISubscription> lateComer;
    auto one = std::make_shared<RecordingListener>();
    auto two = std::make_shared<RecordingListener>();
    auto late = std::make_shared<RecordingListener>();
    // The first ends its own subscription and subscribes another listener while being told.
    one->whileTold = [&] {
        order.push_back("one");
        // Captured by reference, since first is assigned only further down, before any add can run
        // this hook. The reset ends the subscription from within its own call.
        first.reset();
        if (!lateComer) {
            lateComer = session.subscribe(late);
        }
    };
    two->whileTold = [&] { order.push_back("two"); };
    first = session.subscribe(one);
    second = session.subscribe(two);

    repository.addTo(DataSource::Session, {processor(u"A")});
    repository.addTo(DataSource::Session, {processor(u"B")});

    // The first add tells one and then two, even though one has just left. The second add tells
    // two and the late listener, which has no hook and so does not show up in this list.
    EXPECT_THAT(order, ElementsAre("one", "two", "two"));
    EXPECT_EQ(one->added.size(), 1U);
    // Subscribed during the first round, the late listener is not told in that round, only in the
    // next.
    EXPECT_EQ(late->added.size(), 1U);
}

TEST_F(MemoryDataContextTest, ThrowingListenerKeepsTheChangeAndStopsTheRound) {
    auto thrower = std::make_shared<RecordingListener>();
    thrower->whileTold = [] { throw std::runtime_error("listener failed"); };
    auto after = std::make_shared<RecordingListener>();
    // Both subscriptions are kept in variables, because a dropped one would end at once and its
    // listener would stay silent for the wrong reason.
    auto s1 = session.subscribe(thrower);
    auto s2 = session.subscribe(after);

    EXPECT_THROW(repository.addTo(DataSource::Session, {processor(u"A")}), std::runtime_error);
    // Listeners are told after the commit, so the exception reaches the caller of add while the
    // object stays stored. A caller cannot take this exception to mean that nothing was added.
    EXPECT_TRUE(session.getTargetObject(target::Processor::metaClass(), u"Arm->A"));
    // The exception is not held back until the others have been told: listeners later in the order
    // miss this change.
    EXPECT_THAT(after->added, IsEmpty());
}

}  // namespace
}  // namespace varnock::repository::testing
