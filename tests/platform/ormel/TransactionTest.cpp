/*
 * Checks that transactions on a model undo or keep changes as a unit, and that freezing and
 * thawing a model can be observed. The transaction tests start from a fresh Populated graph, edit
 * it through reflective properties inside a transaction, then compare fingerprints, containers or
 * membership with what is expected. A transaction that leaves its scope uncommitted rolls back, so
 * several tests use a plain block to time the undo. Transactions nest and must be committed
 * innermost first. The table from changes() drives two tests, once entry by entry and once with
 * all the changes piled up.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "TestModel.hpp"

namespace {

using namespace ormel;
using ormeltest::fingerprint;
using ormeltest::model;
constexpr auto PUBLIC = ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS;

meta::Property p(char16_t const* name) {
    return model()(name);
}

// A small populated model: two things referring to each other, one holding
// two parts and a child, sequences with items.
struct Populated {
    // Must stay the first member: members are initialized in declaration order, and each element
    // below is instantiated in m. Destruction runs in reverse, so the handles go before the model
    // handle.
    Model m = Model::create({}, ModelConstellation{}, DefaultWorkQueueFactory{});
    ModelElement a = model().thing->instantiate(m, {});
    ModelElement b = model().thing->instantiate(m, {});
    ModelElement part1 = model().part->instantiate(m, {});
    ModelElement part2 = model().part->instantiate(m, {});
    ModelElement child = model().part->instantiate(m, {});
    // Never given a container here, so it counts as top-level beside a and b.
    ModelElement loose = model().part->instantiate(m, {});

    Populated() {
        a->initialize();
        b->initialize();
        a->set(p(u"Text"), Value::create(p(u"Text")->getType(), u"a"), PUBLIC);
        // The two Ref values form a cycle, so destroying either thing has to deal with a reference
        // held by the other.
        a->set(p(u"Ref"), Value::createElement(b, model().thing), PUBLIC);
        b->set(p(u"Ref"), Value::createElement(a, model().thing), PUBLIC);
        a->getReferences(p(u"Parts")).add(part1);
        a->getReferences(p(u"Parts")).add(part2);
        a->set(p(u"Child"), Value::createElement(child, model().part), PUBLIC);
        a->getSequence<int>(p(u"Ints")).append(std::vector<int>{1, 2, 3});
        // With Ref above, b now refers to a through a single property, a sequence and a set.
        // RefSet also holds b itself, which covers a self-reference.
        b->getReferences(p(u"Refs")).add(a);
        b->getReferences(p(u"RefSet")).add(a);
        b->getReferences(p(u"RefSet")).add(b);
    }
};

// One edit to run inside an open transaction. It has to alter the fingerprint, because the first
// test below fails for an entry that changes nothing.
struct Change {
    char const* name;
    std::function<void(Populated&)> apply;
};

// Order matters, because one test applies all entries in turn to the same Populated. For example,
// part2 has moved from a to b by the time a is destroyed, so the later entry that destroys part2
// still finds it alive. A new entry must work both on a fresh graph and after those above it.
std::vector<Change> const& changes() {
    static std::vector<Change> const table = {
        {"create an element", [](Populated& s) { (void)model().thing->instantiate(s.m, {}); }},
        {"create and initialize",
         [](Populated& s) { model().special->instantiate(s.m, {})->initialize(); }},
        {"set a primitive",
         [](Populated& s) {
             s.a->set(p(u"I64"), Value::create(p(u"I64")->getType(), 64L), PUBLIC);
         }},
        {"unset a primitive",
         [](Populated& s) { s.a->set(p(u"Text"), Value::createEmptyValue(p(u"Text")), PUBLIC); }},
        {"change a reference",
         [](Populated& s) {
             s.a->set(p(u"Ref"), Value::createElement(s.a, model().thing), PUBLIC);
         }},
        {"append, clear and append",
         [](Populated& s) {
             // Ints goes from 1, 2, 3 to 1, 2, 3, 4, then to empty, then to 9, 8. Rollback has to
             // bring back the first state, not one of those in between.
             auto& ints = s.a->getSequence<int>(p(u"Ints"));
             ints.append(4);
             ints.clear();
             ints.append(std::vector<int>{9, 8});
         }},
        {"edit reference collections",
         [](Populated& s) {
             // Refs starts with a alone; b is appended and then also put at index 0 in place of a.
             // RefSet starts with a and b and loses a.
             s.b->getReferences(p(u"Refs")).add(s.b);
             s.b->getReferences(p(u"Refs")).replace(0, s.b);
             s.b->getReferences(p(u"RefSet")).remove(s.a);
         }},
        {"move a contained part",
         [](Populated& s) {
             // Both parts start in the Parts of a and are never removed by hand: giving them a new
             // container moves them. part2 also changes property, from Parts to Child.
             s.b->getReferences(p(u"Parts")).add(s.part1);
             s.b->set(p(u"Child"), Value::createElement(s.part2, model().part), PUBLIC);
         }},
        {"replace a single child",
         [](Populated& s) {
             s.a->set(p(u"Child"), Value::createElement(s.loose, model().part), PUBLIC);
         }},
        {"create a thing that takes old parts and is referred to",
         [](Populated& s) {
             // Links old and new elements in both directions: fresh takes parts from their old
             // containers, while a and b come to refer to fresh. Undoing the creation must hand
             // the parts back and also clear the references held by older elements.
             auto fresh = model().thing->instantiate(s.m, {});
             fresh->initialize();
             fresh->getReferences(p(u"Parts")).add(s.part1);
             fresh->set(p(u"Child"), Value::createElement(s.child, model().part), PUBLIC);
             fresh->set(p(u"Ref"), Value::createElement(s.a, model().thing), PUBLIC);
             fresh->getReferences(p(u"Refs")).add(s.b);
             fresh->getSequence<int>(p(u"Ints")).append(std::vector<int>{7});
             s.b->set(p(u"Ref"), Value::createElement(fresh, model().thing), PUBLIC);
             s.a->getReferences(p(u"Refs")).add(fresh);
         }},
        {"destroy a referenced container", [](Populated& s) { s.a->destroy(); }},
        {"destroy a contained part", [](Populated& s) { s.part2->destroy(); }},
        {"destroy, then create and fill",
         [](Populated& s) {
             s.b->destroy();
             auto fresh = model().thing->instantiate(s.m, {});
             fresh->getReferences(p(u"Parts")).add(model().part->instantiate(s.m, {}));
             fresh->set(p(u"Ref"), Value::createElement(fresh, model().thing), PUBLIC);
         }},
        {"destroy everything top-level",
         [](Populated& s) {
             // Parts inside a container are not listed here; they go when their container is
             // destroyed.
             for (auto const& e : s.m->getTopLevelElements()) {
                 e->destroy();
             }
         }},
    };
    return table;
}

// The graph is rebuilt for each entry, so a failure points at one change, named by the trace.
// Fingerprints compare rendered text; the element list is compared as well, to show that the same
// objects return in the same order rather than equal copies.
TEST(Transaction, RollbackRestoresEverythingAChangeDid) {
    for (auto const& change : changes()) {
        SCOPED_TRACE(change.name);
        Populated s;
        auto const before = fingerprint(s.m);
        auto const elements = s.m->getAllElements();
        {
            // The transaction needs a name: an unnamed temporary would end, and roll back, before
            // the change is applied.
            auto t = s.m->beginTransaction(true);
            change.apply(s);
            EXPECT_NE(fingerprint(s.m), before);
        }  // destroyed uncommitted
        EXPECT_EQ(fingerprint(s.m), before);
        EXPECT_EQ(s.m->getAllElements(), elements);  // same identities, same places
        for (auto const& e : elements) {
            EXPECT_TRUE(s.m->contains(e));
            EXPECT_FALSE(e->isDestroyed());
        }
        EXPECT_EQ(s.m->getTopLevelElements().size(), 3U);  // a, b and loose
    }
}

// Applied one after another, the changes above are all valid.
TEST(Transaction, AllChangesInOneTransactionRollBackTogether) {
    Populated s;
    auto const before = fingerprint(s.m);
    auto t = s.m->beginTransaction(true);
    for (auto const& change : changes()) {
        change.apply(s);
    }
    t->rollback();
    EXPECT_FALSE(t->isOpen());
    EXPECT_EQ(fingerprint(s.m), before);
}

TEST(Transaction, CreatedElementsVanishOnRollback) {
    Populated s;
    // Declared outside the block so that the handle outlives the rollback and the undone element
    // can still be asked about its state.
    ModelElement created;
    {
        auto t = s.m->beginTransaction(true);
        created = model().thing->instantiate(s.m, {});
        s.a->getReferences(p(u"Refs")).add(created);
    }
    EXPECT_FALSE(s.m->contains(created));
    EXPECT_TRUE(created->isDestroyed());
    EXPECT_TRUE(s.a->getReferences(p(u"Refs")).empty());
}

// A created element keeps no record of its own changes: undoing its creation empties it.
TEST(Transaction, ACreatedElementReadsAsMadeOnceRolledBack) {
    // Covers an element whose creation and edits fall in the same transaction. After the undo its
    // text, parts, integers and reference must all be gone, the new part must have no container,
    // and the borrowed part2 must be back in a.
    Populated s;
    ModelElement created;
    ModelElement part;
    {
        auto t = s.m->beginTransaction(true);
        created = model().thing->instantiate(s.m, {});
        created->set(p(u"Text"), Value::create(p(u"Text")->getType(), u"new"), PUBLIC);
        part = model().part->instantiate(s.m, {});
        created->getReferences(p(u"Parts")).add(part);
        created->getReferences(p(u"Parts")).add(s.part2);
        created->getSequence<int>(p(u"Ints")).append(std::vector<int>{5, 6});
        created->set(p(u"Ref"), Value::createElement(s.a, model().thing), PUBLIC);
    }
    EXPECT_FALSE(created->isSet(p(u"Text"), PUBLIC));
    EXPECT_TRUE(created->getReferences(p(u"Parts")).empty());
    EXPECT_TRUE(created->getSequence<int>(p(u"Ints")).empty());
    EXPECT_FALSE(created->get(p(u"Ref"), PUBLIC).getElement());
    EXPECT_FALSE(part->getContainer());
    EXPECT_EQ(s.part2->getContainer(), s.a);
    // Nothing still counts a reference from the created element: destroying what it referred to
    // leaves the model sound.
    auto t = s.m->beginTransaction(true);
    // part2 is destroyed along with a only if the rollback really made a its container again.
    s.a->destroy();
    t->commit();
    EXPECT_TRUE(s.part2->isDestroyed());
}

TEST(Transaction, ANestedRollbackUndoesChangesToAnElementCreatedBeforeIt) {
    // The element is created in the outer transaction and changed in the inner one, so the inner
    // rollback must return I32 from 2 to 1, not to unset, while the element itself survives.
    Populated s;
    auto outer = s.m->beginTransaction(true);
    auto created = model().thing->instantiate(s.m, {});
    created->set(p(u"I32"), Value::create(p(u"I32")->getType(), 1), PUBLIC);
    {
        auto inner = s.m->beginTransaction(true);
        created->set(p(u"I32"), Value::create(p(u"I32")->getType(), 2), PUBLIC);
        created->getReferences(p(u"Parts")).add(s.loose);
        auto later = model().thing->instantiate(s.m, {});
        later->set(p(u"Ref"), Value::createElement(created, model().thing), PUBLIC);
    }
    EXPECT_EQ(created->get(p(u"I32"), PUBLIC).getValue<int>(), 1);
    EXPECT_TRUE(created->getReferences(p(u"Parts")).empty());
    EXPECT_FALSE(s.loose->getContainer());
    // The four are a, b, loose and created; the thing made in the inner transaction is gone.
    EXPECT_EQ(s.m->getTopLevelElements().size(), 4U);
}

TEST(Transaction, CommitKeepsChangesAndNestedRollbackUndoesOnlyItsOwn) {
    Populated s;
    auto outer = s.m->beginTransaction(true);
    s.a->set(p(u"I32"), Value::create(p(u"I32")->getType(), 1), PUBLIC);
    auto const afterOuterChange = fingerprint(s.m);
    {
        auto inner = s.m->beginTransaction(true);
        s.a->set(p(u"I32"), Value::create(p(u"I32")->getType(), 2), PUBLIC);
        s.a->getSequence<int>(p(u"Ints")).append(7);
    }
    // Only the inner edits are undone: I32 returns to the 1 set by the outer transaction, and the
    // appended 7 disappears.
    EXPECT_EQ(fingerprint(s.m), afterOuterChange);
    {
        auto inner = s.m->beginTransaction(true);
        s.b->destroy();
        EXPECT_EQ(inner->commit(), 1);
    }
    EXPECT_FALSE(s.m->contains(s.b));
    EXPECT_EQ(outer->commit(std::nullopt), 1);
    EXPECT_EQ(s.a->get(p(u"I32"), PUBLIC).getValue<int>(), 1);
    EXPECT_FALSE(s.m->contains(s.b));
}

// An inner commit returns 1 but is not final. The outer transaction is dropped uncommitted, so the
// destroyed a comes back and the new thing vanishes together with the outer edits.
TEST(Transaction, AnInnerCommitIsUndoneWithItsOuterTransaction) {
    Populated s;
    auto const before = fingerprint(s.m);
    {
        auto outer = s.m->beginTransaction(true);
        {
            auto inner = s.m->beginTransaction(true);
            s.a->destroy();
            (void)model().thing->instantiate(s.m, {});
            EXPECT_EQ(inner->commit(), 1);
        }
        s.b->getReferences(p(u"RefSet")).clear();
        s.loose->destroy();
    }
    EXPECT_EQ(fingerprint(s.m), before);
}

TEST(Transaction, CommitsMustFollowTheOrderOfBeginning) {
    Populated s;
    auto outer = s.m->beginTransaction(true);
    auto inner = s.m->beginTransaction(true);
    // Refused while the inner transaction is open, but the failed attempt leaves the outer one
    // open, so its commit succeeds once the inner is done. The last attempt throws because the
    // transaction is already closed.
    EXPECT_THROW((void)outer->commit(), std::logic_error);
    EXPECT_EQ(inner->commit(), 1);
    EXPECT_EQ(outer->commit(), 1);
    EXPECT_THROW((void)outer->commit(), std::logic_error);
}

TEST(Transaction, TheCommitHookRefusesAndRollsBack) {
    Populated s;
    auto const before = fingerprint(s.m);
    // Makes the next commit return 0, which also rolls back and closes the transaction without
    // throwing. Callers therefore have to look at the result of commit.
    s.m->setNextCommitResult(0);
    auto t = s.m->beginTransaction(true);
    s.a->destroy();
    EXPECT_EQ(t->commit(std::u16string(u"edit")), 0);
    EXPECT_FALSE(t->isOpen());
    EXPECT_EQ(fingerprint(s.m), before);
    auto next = s.m->beginTransaction(true);
    s.a->destroy();
    EXPECT_EQ(next->commit(), 1);  // the hook acts once
    EXPECT_FALSE(s.m->contains(s.a));
}

TEST(FreezeAndThaw, AThawedModelIsDetected) {
    auto m = Model::create({}, ModelConstellation{}, DefaultWorkQueueFactory{});
    EXPECT_FALSE(m->isFrozen());
    EXPECT_FALSE(m->isThawed());
    auto freezer = std::make_shared<Model::Freezer>(m.freeze());
    EXPECT_TRUE(m->isFrozen());
    {
        // While the thawer lives the model reports thawed and not frozen; when it goes, the freeze
        // is back without a new call to freeze.
        auto thawer = freezer->thaw();
        EXPECT_TRUE(m->isThawed());
        EXPECT_FALSE(m->isFrozen());
    }
    EXPECT_FALSE(m->isThawed());
    EXPECT_TRUE(m->isFrozen());
    // The freeze travels with the move. Destroying the moved-from freezer must not release it, so
    // the model is still frozen after the reset.
    Model::Freezer moved = std::move(*freezer);
    freezer.reset();
    EXPECT_TRUE(m->isFrozen());
    EXPECT_TRUE(moved.getModel() == m);
}

}  // namespace
