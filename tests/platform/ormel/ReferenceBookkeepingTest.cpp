// Destroy finds the references to what it removes through bookkeeping kept
// by every write, undo and destroy; unique collections find their items
// through counts kept the same way. These tests check the outcome against a
// full scan of the model.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "TestModel.hpp"

namespace {

using namespace ormel;
using ormeltest::fingerprint;
using ormeltest::model;
constexpr auto PUBLIC = ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS;

// Looks the name up in the shared test model, so the helpers below expect elements of its thing
// class or a subclass.
meta::Property p(char16_t const* name) {
    return model()(name);
}

Model newModel() {
    return Model::create({}, ModelConstellation{}, DefaultWorkQueueFactory{});
}

// Gives an empty handle when the reference is unset.
ModelElement ref(ModelElement const& e) {
    return e->get(p(u"Ref"), PUBLIC).getElement();
}

// An empty target clears the reference.
void setRef(ModelElement const& e, ModelElement const& target) {
    e->set(p(u"Ref"), Value::createElement(target, model().thing), PUBLIC);
}

ReferenceCollection& refs(ModelElement const& e, char16_t const* name) {
    return e->getReferences(p(name));
}

// The position in this array is part of the key in References, so the order must stay the same
// between two snapshots that are compared.
char16_t const* const collectionNames[] = {u"Refs", u"RefSet", u"UniqueRefs"};

// Every reference every element of m holds, by element and property (raw
// pointers: the caller keeps the elements alive).
using References = std::map<std::pair<ModelElementImpl*, int>, std::vector<ModelElementImpl*>>;

// Number 0 in a key is Ref, which has exactly one entry, nullptr when unset. Numbers 1 to 3 are
// collectionNames[0] to collectionNames[2], with items in order and repeats kept.
References referencesIn(Model const& m) {
    References out;
    for (auto const& e : m->getAllElements()) {
        // Parts are passed over; the properties read below are those of test.Thing.
        if (e->getMetaClassImpl().getQualifiedName() != u"test.Thing") {
            continue;
        }
        out[{e.get(), 0}] = {ref(e).get()};
        for (int i = 0; i < 3; ++i) {
            auto& items = out[{e.get(), i + 1}];
            for (auto const& item : refs(e, collectionNames[i])) {
                items.push_back(item.get());
            }
        }
    }
    return out;
}

// What referencesIn gives after destroying: the removed elements' entries
// gone, and every reference to them dropped.
References withoutDestroyed(References references) {
    // The argument must be a snapshot from before the destroy, and the call must come after it,
    // because isDestroyed is asked now. The elements must still be held by someone, since the keys
    // and targets are raw pointers.
    References out;
    for (auto& [key, targets] : references) {
        if (key.first->isDestroyed()) {
            continue;
        }
        std::erase_if(targets,
                      [&](ModelElementImpl* t) { return t != nullptr && t->isDestroyed(); });
        // Brings Ref back to the form referencesIn gives: {target} becomes {} when target is
        // destroyed, then {nullptr}, as for an unset reference. In a collection an empty list is
        // already right.
        if (key.second == 0 && targets.empty()) {
            targets.push_back(nullptr);
        }
        out[key] = std::move(targets);
    }
    return out;
}

// One target held by three other elements and by itself, through the single
// reference, a sequence (twice), a set and a unique sequence long enough to
// keep membership counts.
struct Web {
    // Declared first, because target is made in it by its initialiser.
    Model m = newModel();
    ModelElement target = model().thing->instantiate(m, {});
    std::vector<ModelElement> holders;
    std::vector<ModelElement> others;

    Web() {
        for (int i = 0; i < 3; ++i) {
            holders.push_back(model().thing->instantiate(m, {}));
        }
        for (int i = 0; i < 20; ++i) {
            others.push_back(model().thing->instantiate(m, {}));
        }
        // The target also refers to itself, so the destroy meets a holder that is being removed at
        // the same time.
        setRef(target, target);
        refs(target, u"Refs").add(target);
        for (auto const& h : holders) {
            setRef(h, target);
            // Refs becomes [others[0], target, others[1], target]. The destroy must drop both
            // occurrences and leave the two others in order.
            refs(h, u"Refs").add(others[0]);
            refs(h, u"Refs").add(target);
            refs(h, u"Refs").add(others[1]);
            refs(h, u"Refs").add(target);
            refs(h, u"RefSet").add(target);
            for (auto const& o : others) {
                refs(h, u"UniqueRefs").add(o);
            }
            // In the middle of 21 items, so a rollback has to restore the place and not just
            // append.
            refs(h, u"UniqueRefs").insert(5, target);
        }
        setRef(others[0], holders[0]);  // a reference that must survive
    }
};

TEST(ReferenceBookkeeping, DestroyClearsEveryHolderAndRollbackBringsThemBack) {
    Web w;
    auto const before = fingerprint(w.m);
    // Taken once and used for each destroy below, which is valid because every rollback has to
    // restore exactly this state.
    auto const references = referencesIn(w.m);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto t = w.m->beginTransaction(true);
        w.target->destroy();
        EXPECT_EQ(referencesIn(w.m), withoutDestroyed(references));
        for (auto const& h : w.holders) {
            EXPECT_FALSE(ref(h));
            EXPECT_EQ(refs(h, u"Refs").getItems(),
                      (std::vector<ModelElement>{w.others[0], w.others[1]}));
            EXPECT_TRUE(refs(h, u"RefSet").empty());
            EXPECT_EQ(refs(h, u"UniqueRefs").getItems(), w.others);
            // Asked separately from the items, because contains may rely on the membership counts,
            // and these have to follow the destroy too.
            EXPECT_FALSE(refs(h, u"UniqueRefs").contains(w.target));
        }
        EXPECT_TRUE(ref(w.others[0]) == w.holders[0]);
        // Among what goes: cleared too.
        EXPECT_FALSE(ref(w.target));
        EXPECT_TRUE(refs(w.target, u"Refs").empty());
        t->rollback();
        // The second round destroys again what the rollback brought back.
        EXPECT_EQ(fingerprint(w.m), before);
        for (auto const& h : w.holders) {
            // Items restored without their counts would show here: contains would be false, or the
            // add would append a second target and give 22 items instead of 21.
            EXPECT_TRUE(refs(h, u"UniqueRefs").contains(w.target));
            refs(h, u"UniqueRefs").add(w.target);  // held: ignored
            EXPECT_EQ(refs(h, u"UniqueRefs").size(), w.others.size() + 1);
        }
    }
    w.target->destroy();  // no transaction
    EXPECT_EQ(referencesIn(w.m), withoutDestroyed(references));
}

TEST(ReferenceBookkeeping, ReferencesRestoredByUndoingWritesAreClearedByALaterDestroy) {
    struct Case {
        char const* name;
        // Changes the holder's references to target inside a transaction
        // that is then rolled back.
        void (*undone)(ModelElement const& holder, ModelElement const& target,
                       ModelElement const& spare);
    };
    Case const cases[] = {
        {"unset the reference",
         [](auto const& h, auto const&, auto const&) { setRef(h, ModelElement()); }},
        {"point elsewhere", [](auto const& h, auto const&, auto const& s) { setRef(h, s); }},
        {"remove from every collection",
         [](auto const& h, auto const& t, auto const&) {
             for (auto const* name : collectionNames) {
                 refs(h, name).remove(t);
             }
         }},
        {"clear every collection",
         [](auto const& h, auto const&, auto const&) {
             for (auto const* name : collectionNames) {
                 refs(h, name).clear();
             }
         }},
        {"replace in the sequences",
         [](auto const& h, auto const&, auto const& s) {
             // Each sequence holds just the target, at index 0, so the replacement leaves it
             // without any reference to the target.
             refs(h, u"Refs").replace(0, s);
             refs(h, u"UniqueRefs").replace(0, s);
         }},
        {"assign other content",
         [](auto const& h, auto const&, auto const& s) {
             // RefSet holds the target, so this whole-value write gives Refs the target again. The
             // second write, below, gives UniqueRefs the spare instead. Undo thus meets a write
             // that keeps the reference and one that drops it.
             h->set(p(u"Refs"), h->get(p(u"RefSet"), PUBLIC), PUBLIC);
             refs(s, u"Refs").add(s);
             h->set(p(u"UniqueRefs"), s->get(p(u"Refs"), PUBLIC), PUBLIC);
         }},
        {"destroy the holder and the target",
         [](auto const& h, auto const& t, auto const&) {
             // The holder goes first and still refers to the target when that is destroyed, so the
             // rollback has to revive both ends.
             h->destroy();
             t->destroy();
         }},
        {"destroy the target in a committed inner transaction",
         [](auto const& h, auto const& t, auto const&) {
             // The commit ends just the inner transaction. The enclosing one is still open and
             // takes the destroy back when it is rolled back.
             auto inner = h->getModel()->beginTransaction(true);
             t->destroy();
             EXPECT_EQ(inner->commit(), 1);
         }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = newModel();
        auto holder = model().thing->instantiate(m, {});
        auto target = model().thing->instantiate(m, {});
        auto spare = model().thing->instantiate(m, {});
        setRef(holder, target);
        refs(holder, u"Refs").add(target);
        refs(holder, u"RefSet").add(target);
        refs(holder, u"UniqueRefs").add(target);
        {
            // Never committed, so the end of the scope rolls back what the case did.
            auto t = m->beginTransaction(true);
            c.undone(holder, target, spare);
        }
        // An assertion that ends the test, since the destroy below proves nothing if the undo did
        // not bring the reference back.
        ASSERT_TRUE(ref(holder) == target);
        auto const references = referencesIn(m);
        // The references to clear were put back by undo and not by a fresh write, so the destroy
        // finds them only if undo keeps the bookkeeping as well.
        target->destroy();
        EXPECT_EQ(referencesIn(m), withoutDestroyed(references));
        EXPECT_FALSE(ref(holder));
        for (auto const* name : collectionNames) {
            EXPECT_TRUE(refs(holder, name).empty());
        }
    }
}

// A destroyed element keeps its references to survivors; destroying one of
// them later leaves that value alone, until a rollback puts the first back.
TEST(ReferenceBookkeeping, ADestroyedHolderKeepsItsValuesUntilRolledBack) {
    auto m = newModel();
    auto holder = model().thing->instantiate(m, {});
    auto target = model().thing->instantiate(m, {});
    setRef(holder, target);
    refs(holder, u"Refs").add(target);
    {
        auto t = m->beginTransaction(true);
        holder->destroy();
        // The holder is already destroyed at this point, so its values are not cleared and it goes
        // on naming the destroyed target.
        target->destroy();
        EXPECT_TRUE(ref(holder) == target);
        EXPECT_EQ(refs(holder, u"Refs").size(), 1U);
    }
    EXPECT_FALSE(holder->isDestroyed());
    // Now the holder is alive again and its restored references count, so the same call clears
    // them.
    target->destroy();
    EXPECT_FALSE(ref(holder));
    EXPECT_TRUE(refs(holder, u"Refs").empty());
}

// References that a rollback took back must be forgotten: the holder may be
// gone by the time the target is destroyed (caught by the address sanitizer
// otherwise).
TEST(ReferenceBookkeeping, ReferencesTakenBackByRollbackAreForgotten) {
    auto m = newModel();
    auto target = model().thing->instantiate(m, {});
    auto holder = model().thing->instantiate(m, {});
    // Counted while target and holder both exist, so one less below means that exactly the holder
    // was freed.
    auto const before = ormeltest::liveElements.load();
    {
        auto t = m->beginTransaction(true);
        setRef(holder, target);
        for (auto const* name : collectionNames) {
            refs(holder, name).add(target);
        }
    }
    holder->destroy();
    // Drops the test's last handle. The count that follows confirms that nothing else keeps the
    // holder alive, so a remembered pointer to it would now dangle when the target is destroyed.
    holder = ModelElement();
    EXPECT_EQ(ormeltest::liveElements.load(), before - 1);
    target->destroy();
    EXPECT_TRUE(target->isDestroyed());
}

TEST(ReferenceBookkeeping, ReferencesFromAnotherModelAreKept) {
    auto m = newModel();
    auto other = newModel();
    auto target = model().thing->instantiate(m, {});
    auto outside = model().thing->instantiate(other, {});
    setRef(outside, target);
    refs(outside, u"Refs").add(target);
    target->destroy();
    // A destroy clears holders in the target's own model. The element of the other model keeps
    // both references, now to a destroyed element.
    EXPECT_TRUE(ref(outside) == target);
    EXPECT_EQ(refs(outside, u"Refs").size(), 1U);
}

TEST(ReferenceBookkeeping, UniqueMembershipFollowsEveryChange) {
    auto m = newModel();
    auto owner = model().thing->instantiate(m, {});
    std::vector<ModelElement> items;
    for (int i = 0; i < 40; ++i) {
        items.push_back(model().thing->instantiate(m, {}));
    }
    // References into the owner's own collections, so the changes below need no further lookup.
    // The owner handle keeps them valid.
    auto& unique = refs(owner, u"UniqueRefs");
    auto& set = refs(owner, u"RefSet");
    for (auto* c : {&unique, &set}) {
        for (auto const& item : items) {
            c->add(item);
            // The second add of a held item is ignored by the unique sequence and by the set
            // alike.
            c->add(item);
        }
        // The set returns its items in the order they were added, although its property is marked
        // unordered.
        EXPECT_EQ(c->getItems(), items);
    }
    {
        auto t = m->beginTransaction(true);
        // From 40 items this leaves 39. The first replace drops items[0] because items[39] is
        // already held further on, leaving 38 with items[1] in front. The second puts items[3]
        // there and keeps 38. After the clear, one item is added, and the rollback has to undo the
        // whole series in membership as well as order.
        unique.remove(items[3]);
        unique.replace(0, items[39]);  // held: the first item goes
        unique.replace(0, items[3]);   // not held any more: replaces items[1]
        unique.clear();
        unique.add(items[7]);
    }
    EXPECT_EQ(unique.getItems(), items);
    for (auto const& item : items) {
        EXPECT_TRUE(unique.contains(item));
        // Each item is held again, so these adds must change nothing and the size stays at 40.
        unique.add(item);
    }
    EXPECT_EQ(unique.size(), items.size());
    unique.remove(items[3]);
    EXPECT_FALSE(unique.contains(items[3]));
    unique.add(items[3]);
    // An item removed and added again goes to the end, not to its old place.
    EXPECT_TRUE(unique.getItems().back() == items[3]);
    unique.clear();
    EXPECT_FALSE(unique.contains(items[0]));
    unique.add(items[0]);
    EXPECT_EQ(unique.size(), 1U);

    // A proxy resolved in place counts as the element it stands for.
    for (std::size_t i = 1; i < items.size(); ++i) {
        unique.add(items[i]);
    }
    auto fresh = model().thing->instantiate(m, {});
    // The proxy gets its element by calling the lambda, which refers to the local fresh, so fresh
    // must still exist when the proxy is resolved.
    auto proxy = ModelElementImpl::createProxy(model().thing, [&] { return fresh; });
    unique.add(proxy);
    // The proxy was added last, so size() - 1 is its index. Resolving replaces the item in place,
    // and the membership must move with it from the proxy to fresh.
    EXPECT_TRUE(unique.resolveProxy(unique.size() - 1) == fresh);
    EXPECT_TRUE(unique.contains(fresh));
    EXPECT_FALSE(unique.contains(proxy));
    // Ignored because the resolved proxy already counts as fresh: 40 items and this one make 41.
    unique.add(fresh);
    EXPECT_EQ(unique.size(), items.size() + 1);
    // No add ever put fresh itself into the collection, yet the destroy has to find the reference
    // that resolving created.
    fresh->destroy();
    EXPECT_FALSE(unique.contains(fresh));
    EXPECT_EQ(unique.size(), items.size());
}

// Random edits, nested transactions and destroys, each destroy checked
// against a full scan and each outermost rollback against a fingerprint.
TEST(ReferenceBookkeeping, RandomEditsKeepDestroyExact) {
    // Fixed seeds make a failing sequence repeatable, and the trace names the seed.
    for (unsigned seed : {1U, 2U, 3U, 4U}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // Gives an index from 0 to n - 1. n must be at least 1, since 0 - 1 would wrap round to
        // the largest size; the callers check for empty collections first.
        auto pick = [&](std::size_t n) {
            return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
        };
        auto m = newModel();
        // Each thing contains a part, so destroying a thing also removes an element it contains.
        for (int i = 0; i < 12; ++i) {
            model()
                .thing->instantiate(m, {})
                ->getReferences(p(u"Parts"))
                .add(model().part->instantiate(m, {}));
        }
        // Two stacks in step: atBegin[i] is the fingerprint from just before open[i] began. They
        // are pushed and popped together.
        std::vector<std::unique_ptr<Transaction>> open;
        std::vector<std::u16string> atBegin;
        for (int step = 0; step < 1500; ++step) {
            // Collected anew at each step, because a destroy, a creation or a rollback changes the
            // list. The handles also keep the things alive while raw pointers to them are
            // compared.
            std::vector<ModelElement> things;
            for (auto const& e : m->getAllElements()) {
                if (e->getMetaClassImpl().getQualifiedName() == u"test.Thing") {
                    things.push_back(e);
                }
            }
            // Destroys thin out the model. Below three things a step just makes a new one, so
            // there is something left to pick from.
            if (things.size() < 3) {
                (void)model().thing->instantiate(m, {});
                continue;
            }
            // a and b may be the same thing, so references of an element to itself occur as well.
            auto const& a = things[pick(things.size())];
            auto const& b = things[pick(things.size())];
            auto& c = refs(a, collectionNames[pick(3)]);
            switch (pick(12)) {
                case 0:
                    setRef(a, b);
                    break;
                case 1:
                    setRef(a, ModelElement());
                    break;
                case 2:
                case 3:
                    c.add(b);
                    break;
                case 4:
                    if (!c.empty()) {
                        c.remove(c[pick(c.size())]);
                    }
                    break;
                case 5:
                    // replace is tried just on a sequence that has items. A set or an empty
                    // collection is cleared instead.
                    if (!c.empty() && c.isSequence()) {
                        c.replace(pick(c.size()), b);
                    } else {
                        c.clear();
                    }
                    break;
                // The snapshot is taken right before the destroy, so the comparison covers this
                // one operation, at whatever depth of open transactions.
                case 6: {
                    auto const references = referencesIn(m);
                    a->destroy();
                    ASSERT_EQ(referencesIn(m), withoutDestroyed(references));
                    break;
                }
                case 7:
                    (void)model().thing->instantiate(m, {});
                    break;
                case 8:
                    // At most three transactions are nested. The fingerprint comes first, so it
                    // describes the state a rollback must return to.
                    if (open.size() < 3) {
                        atBegin.push_back(fingerprint(m));
                        open.push_back(m->beginTransaction(true));
                    }
                    break;
                case 9:
                    if (!open.empty()) {
                        // The fingerprint of the committed transaction is dropped with it. With
                        // two open, its changes now belong to the outer one, whose rollback must
                        // still reach atBegin[0].
                        EXPECT_EQ(open.back()->commit(), 1);
                        open.pop_back();
                        atBegin.pop_back();
                    }
                    break;
                case 10:
                    if (!open.empty()) {
                        // Popping destroys the transaction, which does the rollback, so the model
                        // can be compared right after.
                        open.pop_back();  // rolls back
                        ASSERT_EQ(fingerprint(m), atBegin.back());
                        atBegin.pop_back();
                    }
                    break;
                // Edits nothing: compares the items of each unique collection pairwise, so a
                // duplicate let in by a wrong count is caught.
                default:
                    for (auto const* name : collectionNames) {
                        auto const& items = refs(a, name).getItems();
                        if (refs(a, name).isUnique()) {
                            for (std::size_t i = 0; i < items.size(); ++i) {
                                for (std::size_t j = 0; j < i; ++j) {
                                    ASSERT_FALSE(items[i] == items[j]);
                                }
                            }
                        }
                    }
                    break;
            }
        }
        // Closes what is still open from the innermost outwards, each against its own fingerprint.
        while (!open.empty()) {
            open.pop_back();
            EXPECT_EQ(fingerprint(m), atBegin.back());
            atBegin.pop_back();
        }
        // Holds a handle to each element, so isDestroyed can still be asked once the model is
        // empty.
        auto const all = m->getAllElements();
        for (auto const& e : m->getTopLevelElements()) {
            e->destroy();
        }
        // The loop destroys the top-level elements alone, so reaching 0 shows that the contained
        // parts went with them.
        EXPECT_EQ(m->getElementCount(), 0U);
        for (auto const& e : all) {
            EXPECT_TRUE(e->isDestroyed());
        }
    }
}

// Destroyed elements leave the table and come back to their places, also
// when many are destroyed and rolled back at once.
TEST(ReferenceBookkeeping, TheElementTableKeepsItsOrderThroughManyDestroys) {
    auto m = newModel();
    std::vector<ModelElement> made;
    for (int i = 0; i < 200; ++i) {
        made.push_back(model().thing->instantiate(m, {}));
    }
    {
        auto t = m->beginTransaction(true);
        for (std::size_t i = 0; i < made.size(); i += 2) {
            made[i]->destroy();
        }
        (void)model().thing->instantiate(m, {});
        // The even places 0 to 198 are destroyed, which leaves 100, and the new thing makes 101.
        EXPECT_EQ(m->getElementCount(), 101U);
    }
    // The rollback must remove the new thing and put the hundred destroyed ones back between their
    // old neighbours, not at the end.
    EXPECT_EQ(m->getAllElements(), made);
    std::vector<ModelElement> kept;
    for (std::size_t i = 0; i < made.size(); ++i) {
        // Removes 0, 3, ..., 198, which is 67 of the 200 and leaves 133, this time without a
        // transaction.
        if (i % 3 == 0) {
            made[i]->destroy();
        } else {
            kept.push_back(made[i]);
        }
    }
    EXPECT_EQ(m->getAllElements(), kept);
    // The things made here have no container, so the top-level elements must be the same list as
    // all elements.
    EXPECT_EQ(m->getTopLevelElements(), kept);
    EXPECT_EQ(m->getElementCount(), kept.size());
    std::vector<ModelElement> seen;
    // Collects through the visitor too, since the walk must pass over the places of destroyed
    // elements and keep the order of the rest.
    m->forEachElement([&](ModelElement const& e) {
        seen.push_back(e);
        return true;
    });
    EXPECT_EQ(seen, kept);
}

}  // namespace
