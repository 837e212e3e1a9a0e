/*
 * Checks the statements that the code strategy produces for graphs of target objects. The usual
 * test builds objects in the fixture's repository, links them by reflection, runs them as roots
 * through generate and compares the whole text of getCode, so an extra or missing line fails as
 * well. Objects put into the installation layer are the ones the strategy has to skip as roots or
 * refer to by lookup. Where numbering matters, getVariableNames is checked too, since variables
 * are numbered in the order objects are reached, while blocks are written with held objects first.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ExportFixture.hpp"
#include "ormel/messages/CannotCastIncompatibleTypes.hpp"
#include "ormel/meta/ClassDefinition.hpp"
#include "target/Board.hpp"

namespace {

using namespace exportfixture;
using Argument = resource_core::BaseMsgID::Argument;
using Names = std::vector<std::u16string>;
using target::testing::AllTypes;
using target::testing::Holder;

// Every test gets its own instance, and with it its own layers, so installation objects put in by
// one test are not found by the next.
class CodeStrategyTest : public ::testing::Test {
protected:
    // Each call runs a new strategy, so variable numbering starts again and two calls in one test
    // do not influence each other.
    std::u16string code(std::vector<target::Object> const& roots) {
        return generate(repository, roots)->getCode();
    }

    template <class H = target::BuildMethod>
    H object(std::u16string const& name) {
        return make<H>(repository, name);
    }

    // An installation object, as the caller holds it (a copy of the stored one).
    template <class H = target::BuildMethod>
    H shipped(std::u16string const& name) {
        H made = object<H>(name);
        layers.put(DataSource::ZorbelInstall, objects({made}));
        return made;
    }

    Layers layers;
    // Bound to the repository inside layers, so it has to stay declared after layers: members are
    // initialised in declaration order.
    TargetRepository& repository = layers.repository;
};

// The block of an object of class testing.Holder or testing.AllTypes named name.
std::u16string head(std::u16string const& cls, std::u16string const& variable,
                    std::u16string const& name) {
    // The four spaces match the indentation that generate passes to the strategy. The text stops
    // after the Name line without the blank line that ends a block, so a caller appends its
    // property lines and then the closing newline.
    return u"    % Create target.testing." + cls + u" \"" + name + u"\"\n    " + variable +
           u" = target.create(\"testing." + cls + u"\");\n    " + variable + u".Name = \"" + name +
           u"\";\n";
}

// ---- roots ----

TEST_F(CodeStrategyTest, AnInstallationRootLeavesOnlyASkipCommentNamingWhatTheLookupFound) {
    // The stored pair is a processor and an alias pointing at it. That gives the lookup two ways
    // to arrive at the same processor: by its own identifier, or by the alias's name.
    auto const cpu = processor(repository, u"Acme", u"Widget");
    auto const w1 = object<target::Alias>(u"W1");
    w1->setFor(cpu);
    layers.put(DataSource::ZorbelInstall, objects({cpu, w1}));

    struct Case {
        target::Object root;
        char const* why;
    };
    // The same object, the object in other letter case, and an object named by the alias.
    Case const cases[] = {{cpu, "same"},
                          {processor(repository, u"aCME", u"wIDGET"), "letter case"},
                          {object<target::Processor>(u"w1"), "alias"}};
    for (auto const& c : cases) {
        auto const strategy = generate(repository, objects({c.root}));
        // The expected text is the same for all cases and spells the identifier as the stored
        // processor does. The root spelled aCME and wIDGET therefore still gives 'Acme->Widget',
        // and so does the root that is merely called w1.
        EXPECT_EQ(strategy->getCode(),
                  u"    % Export skipped for 'target.Processor' 'Acme->Widget' object is included "
                  u"with ZORBEL.\n")
            << c.why;
        // A skipped root has no variable and is dropped from the result, so the list of names can
        // be shorter than the list of objects asked for.
        EXPECT_EQ(strategy->getVariableNames(objects({c.root})), Names{}) << c.why;
    }
}

TEST_F(CodeStrategyTest, AnObjectIsWrittenOnceHoweverOftenItIsReached) {
    auto const make1 = object(u"Make");
    auto const holder = object<Holder>(u"H");
    // The holder comes first in the roots, yet the block of what it holds has to come first in the
    // text, because holder.Part can only be assigned once buildmethod exists.
    setReference(holder, u"Part", make1);

    auto const strategy = generate(repository, objects({holder, make1, holder, make1}));
    std::u16string const once =
        u"    % Create target.BuildMethod \"Make\"\n"
        u"    buildmethod = target.create(\"BuildMethod\");\n"
        u"    buildmethod.Name = \"Make\";\n"
        u"\n" +
        head(u"Holder", u"holder", u"H") +
        u"    holder.Part = buildmethod;\n"
        u"\n";
    EXPECT_EQ(strategy->getCode(), once);
    // Names follow the argument list and not the written blocks: an object passed twice yields its
    // name twice, although it was created once.
    EXPECT_EQ(strategy->getVariableNames(objects({holder, make1, holder, make1})),
              (Names{u"holder", u"buildmethod", u"holder", u"buildmethod"}));
    // The same query also takes plain Data handles.
    EXPECT_EQ(strategy->getVariableNames(std::vector<target::Data>{make1}), Names{u"buildmethod"});
}

TEST_F(CodeStrategyTest, VariablesAreTheLowerCasedSimpleClassNameCountedPerName) {
    // Three classes from different namespaces share the simple name Board, so they share one
    // counter: board, board2, board3. The first of a name carries no number.
    auto const first = object<target::testing::Board>(u"B1");
    auto const second = object<target::Board>(u"B2");
    auto const third = object<target::testing::alt::Board>(u"B3");
    // Objects of testing::Function are expected under the base name signature and share its
    // counter with testing::Signature, so f1, s1 and f2 give signature, signature2 and signature3.
    auto const f1 = object<target::testing::Function>(u"F1");
    auto const s1 = object<target::testing::Signature>(u"S1");
    auto const f2 = object<target::testing::Function>(u"F2");
    auto const roots = objects({first, second, third, f1, s1, f2});
    EXPECT_EQ(generate(repository, roots)->getVariableNames(roots),
              (Names{u"board", u"board2", u"board3", u"signature", u"signature2", u"signature3"}));
}

// Classes whose simple names lower-case to a keyword or to a name the generated file uses itself.
ormel::meta::Class clashingClass(std::u16string const& simpleName) {
    // Defines a class at run time directly below target::Object, with no properties of its own.
    // Only its simple name matters to the test.
    ormel::meta::ClassDefinition definition;
    definition.qualifiedName = u"target.testing.clash." + simpleName;
    definition.superclasses.push_back(target::Object::metaClass());
    return ormel::meta::Class::create(definition);
}

TEST_F(CodeStrategyTest, VariablesNeverTakeAKeywordOrANameTheFileUses) {
    // Static, so that running the test again in the same process reuses these classes instead of
    // defining the same qualified names a second time.
    static auto const classes = [] {
        std::vector<ormel::meta::Class> made;
        for (auto const* name : {u"Char", u"Target", u"End", u"Varargin", u"True", u"False",
                                 u"While", u"Board2", u"TargetObject"}) {
            made.push_back(clashingClass(name));
        }
        return made;
    }();
    std::vector<target::Object> roots;
    auto add = [&](ormel::meta::Class const& cls, std::u16string const& name) {
        target::Object made(repository.create(cls));
        made->setName(name);
        roots.push_back(made);
    };
    for (auto const& cls : classes) {
        add(cls, u"first");
    }
    // Index 0 is Char and index 1 is Target, so each gets a second object. These come after the
    // TargetObject class has claimed a name, which is what pushes the second Target on to
    // targetobject3.
    add(classes[0], u"second");
    add(classes[1], u"second");
    // A counted name is a name like any other: it must not take one a class has already.
    add(target::Board::metaClass(), u"B1");
    add(target::Board::metaClass(), u"B2");
    add(target::Board::metaClass(), u"B3");

    auto const strategy = generate(repository, roots);
    // A reserved name gets "object" appended before it is counted. Target becomes targetobject, so
    // the class TargetObject, which lower-cases to the same text, has to become targetobject2. The
    // class Board2 holds board2, so the three Board objects become board, board3 and board4: the
    // counter passes over the taken number.
    EXPECT_EQ(strategy->getVariableNames(roots),
              (Names{u"charobject", u"targetobject", u"endobject", u"vararginobject", u"trueobject",
                     u"falseobject", u"whileobject", u"board2", u"targetobject2", u"charobject2",
                     u"targetobject3", u"board", u"board3", u"board4"}));
    auto const text = strategy->getCode();
    EXPECT_NE(text.find(u"    charobject = target.create(\"testing.clash.Char\");\n"),
              std::u16string::npos)
        << narrow(text);
}

TEST_F(CodeStrategyTest, DataThatIsNoTargetObjectIsCreatedWithoutComment) {
    // A Detail has no name to set and is not a target::Object, so it cannot go through generate,
    // which takes Object roots. The strategy and the traversal are put together by hand here.
    auto const detail = make<target::testing::Detail>(repository);
    // Two spaces instead of the usual four show that the indentation comes from the constructor
    // argument.
    auto const strategy = std::make_shared<SerializeToZORBELCodeStrategy>(&repository, u"  ");
    varnock::model::foundation::TargetObjectTraversal(strategy).execute(detail);
    EXPECT_EQ(strategy->getCode(), u"  detail = target.create(\"testing.Detail\");\n\n");
    EXPECT_EQ(strategy->getVariableNames(std::vector<target::Data>{detail}), Names{u"detail"});
}

// ---- values ----

TEST_F(CodeStrategyTest, AValueIsWrittenOnlyWhereItDiffersFromTheClassDefault) {
    // Each value has to be created with the property's own declared type, which is looked up by
    // name here so that the table rows stay short.
    auto const type = [](std::u16string const& property) {
        return propertyOf(AllTypes::metaClass(), property)->getType();
    };
    struct Case {
        std::u16string property;
        ormel::Value value;
        std::u16string line;  // empty: no line
    };
    // The rows with an empty line set a property to what is expected to be its default: 1.5 for
    // Real, false for Flag and 1 for Color. The others show the spelling: the largest U64 keeps
    // all its digits, a quote inside a text is doubled, and an enumeration value is written by its
    // label, so 2 gives "Green".
    Case const cases[] = {
        {u"Real", ormel::Value::create(type(u"Real"), 1.5), u""},
        {u"Real", ormel::Value::create(type(u"Real"), 2.25), u"alltypes.Real = 2.25;"},
        {u"Flag", ormel::Value::create(type(u"Flag"), false), u""},
        {u"Flag", ormel::Value::create(type(u"Flag"), true), u"alltypes.Flag = true;"},
        {u"I32", ormel::Value::create(type(u"I32"), -7), u"alltypes.I32 = -7;"},
        {u"U64", ormel::Value::create(type(u"U64"), std::numeric_limits<unsigned long>::max()),
         u"alltypes.U64 = 18446744073709551615;"},
        {u"Text", ormel::Value::create(type(u"Text"), std::u16string(u"say \"hi\"")),
         u"alltypes.Text = \"say \"\"hi\"\"\";"},
        {u"Color", ormel::Value::create(type(u"Color"), 1), u""},
        {u"Color", ormel::Value::create(type(u"Color"), 2), u"alltypes.Color = \"Green\";"},
    };
    for (auto const& c : cases) {
        auto const all = object<AllTypes>(u"T");
        setValue(all, c.property, c.value);
        std::u16string expected = head(u"AllTypes", u"alltypes", u"T");
        if (!c.line.empty()) {
            expected += u"    " + c.line + u"\n";
        }
        // The block is expected in both kinds of case, since the object itself is created even
        // when all its properties are at their defaults; only the property line comes or goes.
        EXPECT_EQ(code(objects({all})), expected + u"\n") << narrow(c.line);
    }
}

TEST_F(CodeStrategyTest, ListsOfOneValueAreBareAndLongerOnesContinueOnIndentedLines) {
    auto const all = object<AllTypes>(u"T");
    auto const property = [&](std::u16string const& name) {
        return propertyOf(AllTypes::metaClass(), name);
    };
    // Texts is filled first but expected last, so the order of the statements does not follow the
    // order in which the properties were set. The single text stands without brackets; a list of
    // three takes three lines, each but the last ending in the continuation mark.
    all->getSequence<std::u16string>(property(u"Texts")).append(u"o\"ne");
    all->getSequence<int>(property(u"I32s")).append(std::vector<int>{1, -2, 3});
    all->getSequence<double>(property(u"Reals")).append(std::vector<double>{0.5, 1e300});
    EXPECT_EQ(code(objects({all})), head(u"AllTypes", u"alltypes", u"T") +
                                        u"    alltypes.I32s = [1, ...\n"
                                        u"        -2, ...\n"
                                        u"        3];\n"
                                        u"    alltypes.Reals = [0.5, ...\n"
                                        u"        1e+300];\n"
                                        u"    alltypes.Texts = \"o\"\"ne\";\n"
                                        u"\n");
}

TEST_F(CodeStrategyTest, HiddenPropertiesAndUnassignableCollectionsGiveNothingAndAreNotEntered) {
    auto const holder = object<Holder>(u"H");
    auto const property = [&](std::u16string const& name) {
        return propertyOf(Holder::metaClass(), name);
    };
    // Each of these properties is given content that differs from empty, so only the kind of
    // property can be the reason that nothing is written.
    setValue(holder, u"HiddenText",
             ormel::Value::create(property(u"HiddenText")->getType(), std::u16string(u"x")));
    holder->getSequence<std::u16string>(property(u"HiddenTexts")).append(u"y");
    setReference(holder, u"HiddenRef", object(u"Behind hidden ref"));
    appendReference(holder, u"HiddenItems", object(u"Behind hidden items"));
    appendReference(holder, u"Fixed", object(u"Behind fixed"));
    // The bare head proves both halves: no statement for the properties, and no block for the
    // three objects behind them, which would otherwise stand ahead of the holder's.
    EXPECT_EQ(code(objects({holder})), head(u"Holder", u"holder", u"H") + u"\n");
}

// ---- references ----

TEST_F(CodeStrategyTest, AnInstallationObjectIsReferencedByLookupAndNotEntered) {
    auto const holder = object<Holder>(u"H");
    // Only its presence in the installation layer is needed, so the returned handle is dropped.
    shipped<Holder>(u"Shipped");
    // The caller's own object of that class and identifier counts as the installation object:
    // what it holds is not written.
    auto const child = object<Holder>(u"sHIPPED");
    // Deep is reachable only through child. Had the traversal gone into child, a block for Deep
    // would appear in the text.
    setReference(child, u"Part", object(u"Deep"));
    setReference(holder, u"Part", child);
    // The lookup is spelled with the identifier of the object actually held, sHIPPED, not with
    // that of the stored one.
    EXPECT_EQ(code(objects({holder})),
              head(u"Holder", u"holder", u"H") +
                  u"    holder.Part = target.get(\"testing.Holder\", \"sHIPPED\");\n"
                  u"\n");
}

TEST_F(CodeStrategyTest, AnObjectHeldTwiceGetsOneBlockALinkAndAVariableReference) {
    auto const holder = object<Holder>(u"H");
    auto const make1 = object(u"Make");
    // Two properties lead to the same object. The first visit creates its block and variable; the
    // second has to find both in place and add only an assignment.
    setReference(holder, u"Other", make1);
    setReference(holder, u"Part", make1);
    EXPECT_EQ(code(objects({holder})),
              u"    % Create target.BuildMethod \"Make\"\n"
              u"    buildmethod = target.create(\"BuildMethod\");\n"
              u"    buildmethod.Name = \"Make\";\n"
              u"\n" +
                  head(u"Holder", u"holder", u"H") +
                  u"    holder.Other = buildmethod;\n"
                  u"    holder.Part = buildmethod;\n"
                  u"\n");
}

TEST_F(CodeStrategyTest, CollectionElementsAreNumberedFromOnePerPropertyAlsoAroundReferences) {
    auto const all = object<AllTypes>(u"T");
    // A and C are ordinary objects around an installation object, so the element index has to go
    // on counting across an element that has no variable.
    appendReference(all, u"Refs", object(u"A"));
    appendReference(all, u"Refs", shipped(u"S"));
    appendReference(all, u"Refs", object(u"C"));
    appendReference(all, u"RefSet", object(u"D"));
    std::u16string const text = code(objects({all}));
    // RefSet is expected ahead of Refs, so D, though appended last, takes buildmethod, and A and C
    // take buildmethod2 and buildmethod3. The indexes restart for each property: RefSet(1), then
    // Refs(1) to Refs(3), with S at Refs(2) by lookup.
    EXPECT_NE(text.find(head(u"AllTypes", u"alltypes", u"T") +
                        u"    alltypes.RefSet(1) = buildmethod;\n"
                        u"    alltypes.Refs(1) = buildmethod2;\n"
                        u"    alltypes.Refs(2) = target.get(\"BuildMethod\", \"S\");\n"
                        u"    alltypes.Refs(3) = buildmethod3;\n"
                        u"\n"),
              std::u16string::npos)
        << narrow(text);
    // Three blocks of their own, none for the installation object.
    EXPECT_EQ(text.find(u"\"S\"\n"), std::u16string::npos);
    // The third variable shows that D, A and C each got a block. The check before it relies on a
    // block's comment line ending right after the quoted name, while in the lookup the name is
    // followed by a parenthesis.
    EXPECT_NE(text.find(u"buildmethod3 = target.create"), std::u16string::npos);
}

TEST_F(CodeStrategyTest, AnObjectHeldByAnUnassignablePropertyIsFilledInPlace) {
    auto const compiler = object<target::LanguageImplementation>(u"C");
    // The data types come with the compiler and are changed in place. They cannot be assigned as a
    // whole, so each changed leaf is written as a path from the owner's variable, such as
    // DataTypes.Char.Size, with no variable for the steps between.
    compiler->getDataTypes()->getChar()->setSize(8);
    compiler->getDataTypes()->getInt()->setIsSupported(false);
    EXPECT_EQ(code(objects({compiler})),
              u"    % Create target.LanguageImplementation \"C\"\n"
              u"    languageimplementation = target.create(\"LanguageImplementation\");\n"
              u"    languageimplementation.Name = \"C\";\n"
              u"    languageimplementation.DataTypes.Char.Size = 8;\n"
              u"    languageimplementation.DataTypes.Int.IsSupported = false;\n"
              u"\n");
}

TEST_F(CodeStrategyTest, AReferenceBackIntoAnOpenBlockIsWrittenOnceBothVariablesExist) {
    auto const a = object<Holder>(u"A");
    auto const b = object<Holder>(u"B");
    // The graph has a cycle between A and B, and A also holds itself. A is reached first and takes
    // holder, B takes holder2.
    setReference(a, u"Part", b);
    setReference(b, u"Part", a);
    setReference(a, u"Other", a);
    // B's block is finished first, while holder has not been created yet, so holder2.Part = holder
    // cannot stand there. It is held back and appears among A's statements, after A's create line.
    // Inside B's own block it would use an undefined variable.
    EXPECT_EQ(code(objects({a})), head(u"Holder", u"holder2", u"B") + u"\n" +
                                      head(u"Holder", u"holder", u"A") +
                                      u"    holder.Other = holder;\n"
                                      u"    holder2.Part = holder;\n"
                                      u"    holder.Part = holder2;\n"
                                      u"\n");
}

// ---- values of the wrong kind ----

TEST_F(CodeStrategyTest, AValueOfTheWrongKindIsReportedAsIncompatible) {
    // The strategy is called directly, without a traversal, so that it can be handed values that
    // do not fit the method being called.
    SerializeToZORBELCodeStrategy strategy(&repository, u"    ");
    auto const texts = propertyOf(AllTypes::metaClass(), u"Texts");
    auto const text = ormel::Value::create(texts->getType(), std::u16string(u"x"));
    auto const plain =
        ormel::Value::createSequence(texts->getType(), std::vector<std::u16string>{});
    // The first call gives a text to a property that holds a reference; the second gives the
    // collection method a value made by createSequence. In both, the one argument of the message
    // is the type name belonging to the text property, so in the first call it names the value's
    // type rather than the type of Part.
    for (auto const& call : std::vector<std::function<void()>>{
             [&] {
                 strategy.foundTargetObjectProperty(propertyOf(Holder::metaClass(), u"Part"), text);
             },
             [&] { strategy.foundPrimitiveCollectionProperty(texts, plain); }}) {
        auto const arguments = failureOf<ormel::messages::CannotCastIncompatibleTypes>(call);
        EXPECT_EQ(arguments, std::vector<Argument>{Argument(texts->getType()->getQualifiedName())});
    }
}

}  // namespace
