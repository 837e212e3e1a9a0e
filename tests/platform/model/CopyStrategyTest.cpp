/*
 * Checks deep copying between models, where a traversal walks the original and reports to a copy
 * strategy that builds the result in its target model. The strategy keeps state between calls: the
 * target model must be set before the walk, the root copy is read after it, and reset is needed
 * before the same root can be copied anew. Small graphs cover cycles, shared targets, hidden
 * properties and elements that are not target data, and a very long chain covers depth.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../target/TestModel.hpp"
#include "bq/i18n/String.hpp"
#include "ormel/ReferenceCollection.hpp"
#include "target/Alias.hpp"
#include "target/Processor.hpp"
#include "target/testing/TestingModel.hpp"
#include "varnock/model/foundation/TargetObjectCopyStrategy.hpp"

namespace varnock::model::foundation::test {
namespace {

using target::test::get;
using target::test::make;
using target::test::newModel;
using target::test::property;
using target::test::publicAccess;
using target::test::refs;
using target::test::set;
using target::test::setRef;

// A processor with one language implementation, set up the way the built-in host computer is.
target::Processor makeProcessor(ormel::Model const& model) {
    // Two calls on different models must give equal processors, since a test compares such a pair;
    // keep anything random or unique out of here.
    auto processor = make<target::Processor>(model, target::Processor::metaClass());
    processor->setManufacturer(u"Custom Processor");
    processor->setName(u"Host");
    processor->setPlatform(target::compatibility::HardwareImplementationPlatform::Target);
    auto li =
        make<target::LanguageImplementation>(model, target::LanguageImplementation::metaClass());
    li->setName(processor->getId());
    li->getEnabledParamsMutable().append(u"LargestAtomicInteger");
    // The data types come with the language implementation and are changed in place. These
    // settings give the copy something specific to carry over at the deepest level.
    li->getDataTypes()->getPointer()->setSize(64);
    li->getDataTypes()->getHalf()->setIsSupported(false);
    li->setEndianess(target::Endianess::Little);
    processor->getLanguageImplementationsMutable().append(li);
    processor->getAliasListMutable().append(u"HostAlias");
    return processor;
}

// Uses a fresh strategy each time, so copying the same original twice gives two separate copies.
target::Data deepCopy(target::Data const& original, ormel::Model const& into) {
    auto strategy = std::make_shared<TargetObjectCopyStrategy>();
    strategy->setTargetModel(into);
    TargetObjectTraversal(strategy).execute(original);
    return strategy->getObjectCopy();
}

// Collects addresses, so comparing two sets tests identity and not equal content. The pointers own
// nothing and are good only while the model keeps its elements.
std::set<ormel::ModelElementImpl const*> elementsOf(ormel::Model const& model) {
    std::set<ormel::ModelElementImpl const*> result;
    for (ormel::ModelElement const& element : model->getAllElements()) {
        result.insert(element.get());
    }
    return result;
}

TEST(CopyStrategy, DeepCopyEqualsItsOriginalAndSharesNoElement) {
    ormel::Model source = newModel();
    ormel::Model sandbox = newModel();
    target::Processor original = makeProcessor(source);
    std::size_t const sourceCount = source->getElementCount();

    target::Processor copy(deepCopy(original, sandbox));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, original);
    // Equality is asked from both sides, as each side runs the comparison from its own object.
    EXPECT_TRUE(original->equalTo(copy));
    EXPECT_TRUE(copy->equalTo(original));
    EXPECT_EQ(copy->getModel(), sandbox);
    // Processor, its language implementation, the data types and their eleven members.
    EXPECT_EQ(sandbox->getElementCount(), sourceCount);
    std::set<ormel::ModelElementImpl const*> const originals = elementsOf(source);
    for (ormel::ModelElementImpl const* element : elementsOf(sandbox)) {
        EXPECT_FALSE(originals.contains(element));
    }
    target::LanguageImplementation li = copy->getLanguageImplementations().front();
    EXPECT_EQ(li->getModel(), sandbox);
    EXPECT_EQ(li->getDataTypes()->getPointer()->getSize(), 64);
    EXPECT_FALSE(li->getDataTypes()->getHalf()->isSupported());
    // The link back to the owner must lead to the copied owner and not into the source model.
    EXPECT_EQ(li->getDataTypes()->getLanguageImplementation(), li);

    // The original is unchanged and a second copy is another element.
    EXPECT_EQ(source->getElementCount(), sourceCount);
    EXPECT_TRUE(original->equalTo(makeProcessor(newModel())));
    // Goes into the sandbox that already holds the first copy, which must be neither found again
    // nor changed.
    target::Data second = deepCopy(original, sandbox);
    EXPECT_NE(second, copy);
    EXPECT_TRUE(second->equalTo(copy));
}

TEST(CopyStrategy, CycleAndSharedTargetsLinkToOneCopy) {
    ormel::Model source = newModel();
    auto h = make<target::Object>(source, target::testing::Holder::metaClass());
    auto h2 = make<target::Object>(source, target::testing::Holder::metaClass());
    auto p = make<target::Object>(source, target::testing::Function::metaClass());
    h->setName(u"h");
    h2->setName(u"h2");
    p->setName(u"p");
    // The two holders point at each other, and p is reached both through Other and through Items.
    // A walk that did not remember visited objects would never end, or would copy p twice.
    setRef(h, u"Part", h2);
    setRef(h2, u"Part", h);
    setRef(h, u"Other", p);
    refs(h, u"Items").add(p);

    ormel::Model sandbox = newModel();
    target::Object copy(deepCopy(h, sandbox));
    ormel::ModelElement const h2Copy = get(copy, u"Part").getElement();
    ASSERT_TRUE(h2Copy);
    EXPECT_NE(h2Copy, h2);
    // Following Part twice leads back to the root copy, so the cycle is closed inside the sandbox.
    EXPECT_EQ(get(h2Copy, u"Part").getElement(), copy);
    ormel::ModelElement const pCopy = get(copy, u"Other").getElement();
    EXPECT_EQ(refs(copy, u"Items")[0], pCopy);
    // Three originals give three copies: h, h2 and p.
    EXPECT_EQ(sandbox->getElementCount(), 3U);
    EXPECT_TRUE(copy->equalTo(h));
}

TEST(CopyStrategy, CopiesHiddenPropertiesEnumerationListsAndOtherElements) {
    ormel::Model source = newModel();
    auto holder = make<target::Data>(source, target::testing::Holder::metaClass());
    set(holder, u"HiddenText", std::u16string(u"secret"));
    holder->getSequence<std::u16string>(property(holder, u"HiddenTexts")).assign({u"a", u"b"});
    auto all = make<target::Data>(source, target::testing::AllTypes::metaClass());
    // The enumeration list is handled as ints, and the descending order 3, 2 would expose a copy
    // that sorted it.
    all->getSequence<int>(property(all, u"Colors")).assign({3, 2});
    all->getSequence<double>(property(all, u"Reals")).assign({0.5});
    set(all, u"U64", 7UL);
    // The set points back to the holder, which refers to this object through Other, so this too
    // forms a cycle.
    refs(all, u"RefSet").add(holder);
    auto notes = make<target::Data>(source, target::testing::NoteHolder::metaClass());
    // Made without a target type, so it is handled as a plain model element; the copy must cover
    // those as well.
    auto note = make(source, target::testing::Note::metaClass());
    set(note, u"Text", std::u16string(u"n"));
    refs(notes, u"Notes").add(note);
    setRef(holder, u"Part", notes);
    setRef(holder, u"Other", all);

    ormel::Model sandbox = newModel();
    target::Data copy = deepCopy(holder, sandbox);
    EXPECT_EQ(get(copy, u"HiddenText").getValue<std::u16string>(), u"secret");
    EXPECT_EQ(copy->getSequence<std::u16string>(property(copy, u"HiddenTexts")).getItems(),
              (std::vector<std::u16string>{u"a", u"b"}));
    target::Data const allCopy(get(copy, u"Other").getElement());
    EXPECT_EQ(allCopy->getSequence<int>(property(allCopy, u"Colors")).getItems(),
              (std::vector<int>{3, 2}));
    EXPECT_EQ(get(allCopy, u"U64").getValue<unsigned long>(), 7UL);
    // The reference leads to the copied holder and not to the original.
    EXPECT_EQ(refs(allCopy, u"RefSet")[0], copy);
    target::Data const notesCopy(get(copy, u"Part").getElement());
    ormel::ReferenceCollection const& noteCopies = refs(notesCopy, u"Notes");
    ASSERT_EQ(noteCopies.size(), 1U);
    // The note must be duplicated into the sandbox; linking to the original would tie the two
    // models together.
    EXPECT_NE(noteCopies[0], note);
    EXPECT_EQ(noteCopies[0]->getModel(), sandbox);
    EXPECT_EQ(get(noteCopies[0], u"Text").getValue<std::u16string>(), u"n");
    EXPECT_TRUE(copy->equalTo(holder));
}

// Checks, at every object, that the current copy is that object's copy.
class CheckingCopyStrategy : public TargetObjectCopyStrategy {
public:
    int checked = 0;

    // The base class must run first, because it makes the object's copy current; asking before
    // that would return the parent's copy or none.
    bool beginTargetObject(target::Data const& object) override {
        bool const answer = TargetObjectCopyStrategy::beginTargetObject(object);
        target::Data const current = getCurrentObjectCopy();
        EXPECT_EQ(&current->getMetaClassImpl(), &object->getMetaClassImpl());
        EXPECT_NE(current, object);
        ++checked;
        return answer;
    }
    // The current copy must have a class that owns the property. This catches a walk that returns
    // from a child object without making the parent's copy current again.
    bool foundPrimitiveProperty(ormel::meta::Property const& property,
                                ormel::Value const& value) override {
        EXPECT_TRUE(
            getCurrentObjectCopy()->getMetaClassImpl().conformsTo(property->getOwnerImpl()));
        return TargetObjectCopyStrategy::foundPrimitiveProperty(property, value);
    }
};

TEST(CopyStrategy, CurrentCopyFollowsTheWalkAndResetForgetsTheRoot) {
    ormel::Model source = newModel();
    target::Processor original = makeProcessor(source);
    ormel::Model sandbox = newModel();
    auto strategy = std::make_shared<CheckingCopyStrategy>();
    strategy->setTargetModel(sandbox);
    TargetObjectTraversal traversal(strategy);
    traversal.execute(original);
    // One call for each of the 14 elements: processor, language implementation, data types and
    // their eleven members.
    EXPECT_EQ(strategy->checked, 14);
    // No copy is current once the walk has ended, while the root copy stays available.
    EXPECT_FALSE(strategy->getCurrentObjectCopy());
    target::Data const first = strategy->getObjectCopy();

    // Without reset the root is known and not copied again.
    traversal.execute(original);
    EXPECT_EQ(strategy->getObjectCopy(), first);
    // The counter has not moved, so the second walk did not begin any object.
    EXPECT_EQ(strategy->checked, 14);

    strategy->reset();
    EXPECT_FALSE(strategy->getObjectCopy());
    traversal.execute(original);
    EXPECT_NE(strategy->getObjectCopy(), first);
    // The copy made before the reset stays intact and can still be compared with the new one.
    EXPECT_TRUE(strategy->getObjectCopy()->equalTo(first));
}

TEST(CopyStrategy, WithoutTargetModelTheCopyFails) {
    ormel::Model source = newModel();
    auto strategy = std::make_shared<TargetObjectCopyStrategy>();
    // The missing target model shows up as a std::logic_error that reaches the caller through the
    // traversal.
    EXPECT_THROW(TargetObjectTraversal(strategy).execute(makeProcessor(source)), std::logic_error);
}

TEST(CopyStrategy, AChainOfAHundredThousandAliasesIsCopiedWhole) {
    // Deep enough that a walk using a call frame for every link would risk running out of stack.
    constexpr int depth = 100000;
    auto const model = newModel();
    std::vector<target::Alias> chain;
    for (int i = 0; i < depth; ++i) {
        chain.push_back(make<target::Alias>(model, target::Alias::metaClass()));
        chain.back()->setName(u"a" + bq::i18n::to_ustring(std::to_string(i)));
        if (i > 0) {
            // Each alias points to the next, so a0 leads to a99999 and the whole chain hangs on
            // the first one.
            chain[i - 1]->setFor(chain[i]);
        }
    }
    auto const into = newModel();
    target::Alias copy(deepCopy(chain.front(), into));
    // Follows 99999 links, from the copy of a0 to the copy of a99999, checking each copy before it
    // is used. A loop keeps the check itself free of recursion.
    for (int i = 1; i < depth; ++i) {
        ASSERT_TRUE(copy);
        copy = target::Alias(copy->getFor());
    }
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getName(), u"a" + bq::i18n::to_ustring(std::to_string(depth - 1)));
    // The count shows that each alias was copied once.
    EXPECT_EQ(into->getAllElements().size(), std::size_t(depth));
}

}  // namespace
}  // namespace varnock::model::foundation::test
