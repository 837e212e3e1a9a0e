/*
 * Checks what a repository's create makes of a class plus a list of name-value arguments: property
 * pairs, a Copy source, an IDPrefix, and leftover arguments that bring in a creation plug-in.
 * Taken together, the tests pin the sequence: the class is instantiated, the copy is taken, the
 * plug-in acts, property pairs override both, and unnamed nested objects get names. CreateTest
 * supplies the layered repository, and PluginTest extends it with a registered plug-in whose work
 * a test sets before calling create. Results are read back through the object's metaclass by
 * property name, so the same helpers serve every class used here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RepositoryFixture.hpp"
#include "ormel/ReferenceCollection.hpp"
#include "target/FPGA.hpp"
#include "target/Processor.hpp"
#include "target/testing/TestingModel.hpp"
#include "varnock/plugins/creation/service/CreationPluginRegistration.hpp"
#include "varnock/plugins/creation/service/ITargetCreationPluginService.hpp"

namespace {

using namespace fixture;
using target::testing::AllTypes;
using target::testing::Holder;
using varnock::plugins::creation::service::CreationPluginRegistration;
using varnock::plugins::creation::service::ITargetCreationPlugin;
using varnock::plugins::creation::service::ITargetCreationPluginService;

// ---- reading back what create wrote ----

ormel::meta::Property property(ormel::ModelElement const& object, std::u16string const& name) {
    // The lookup goes through the object's own metaclass, so one name can be used on objects of
    // different classes. Reads and writes in the tests both pass through here.
    return object->getMetaClassImpl().getProperty(name);
}

// Hands out a pointer to the held value rather than a copy, and null has to be expected. That is
// why tests assert non-null before they dereference a value that might not have been set.
template <class T>
T const* single(ormel::ModelElement const& object, std::u16string const& name) {
    return object->peek<T>(property(object, name));
}

// Gives the items as a plain vector, so a comparison covers order, duplicates and length in one
// step.
template <class T>
std::vector<T> sequence(ormel::ModelElement const& object, std::u16string const& name) {
    return object->getSequence<T>(property(object, name)).getItems();
}

// Turns a missing value into an empty element, so a comparison with the expected object fails as
// an ordinary expectation instead of dereferencing null.
ormel::ModelElement reference(ormel::ModelElement const& object, std::u16string const& name) {
    auto const* held = single<ormel::ModelElement>(object, name);
    return held == nullptr ? ormel::ModelElement() : *held;
}

// The many-valued counterpart of reference; it reads through getReferences, the same access the
// plug-in work uses to add to Items.
std::vector<ormel::ModelElement> references(ormel::ModelElement const& object,
                                            std::u16string const& name) {
    return object->getReferences(property(object, name)).getItems();
}

// Wraps the element as target::Object because the name is read through that type. An object that
// was never named answers an empty string, which the naming tests rely on.
std::u16string nameOf(ormel::ModelElement const& object) {
    return target::Object(object)->getName();
}

// ---- plug-ins ----

class FunctionPlugin : public ITargetCreationPlugin {
public:
    // Takes the callable by value and moves it into place, so the plug-in owns its work for as
    // long as it lives.
    explicit FunctionPlugin(std::function<void(target::Data&)> work) : work(std::move(work)) {}
    // Always reports true, whatever the work did, so even a plug-in with nothing to do counts as
    // one that acted.
    bool apply(target::Data& object) override {
        work(object);
        return true;
    }

private:
    // Called without a check; an empty std::function would throw std::bad_function_call, so a
    // callable must be supplied.
    std::function<void(target::Data&)> work;
};

// Answers a fixed plug-in (or none) and records what it was asked.
class RecordingService : public ITargetCreationPluginService {
public:
    // Holds copies of the arguments, not references, because the vectors passed to
    // getCreationPlugin need not outlive that call while the test inspects them after create has
    // returned.
    struct Request {
        ormel::meta::Class cls;
        std::vector<Variant> remaining;
        std::vector<std::u16string> propertyNames;
    };

    // Records first and then answers, so a request is counted even when the answer is no plug-in.
    std::shared_ptr<ITargetCreationPlugin> getCreationPlugin(
        ormel::meta::Class const& cls, std::vector<Variant> const& remaining,
        std::vector<std::u16string> const& propertyNames) override {
        requests.push_back({cls, remaining, propertyNames});
        return plugin;
    }

    // Null unless a test sets it, which makes "no plug-in" the default answer.
    std::shared_ptr<ITargetCreationPlugin> plugin;
    std::vector<Request> requests;
};

// GoogleTest builds a new fixture object for each test, so objects put into layers by one test are
// not in another test's layers member.
class CreateTest : public ::testing::Test {
protected:
    // Goes through the overload with arguments even when the list is empty, which is what lets a
    // test compare it with create by class alone.
    target::Data create(ormel::meta::Class const& cls, std::vector<Variant> const& arguments) {
        return repository.create(cls, arguments);
    }

    // Created by class only and left without a name, so it qualifies for automatic naming when it
    // is nested in a new object.
    target::Processor unnamedProcessor() {
        return target::Processor(repository.create(target::Processor::metaClass()));
    }

    // Sets the name directly on the object instead of passing a Name pair, so test data does not
    // depend on the argument handling under test.
    target::Object named(ormel::meta::Class const& cls, std::u16string const& name) {
        target::Object object(repository.create(cls));
        object->setName(name);
        return object;
    }

    // Must stay declared before repository: members are initialized in declaration order, and the
    // reference below binds to what this one holds.
    FourLayers layers;
    TargetRepository& repository = *layers.repository;
};

TEST_F(CreateTest, WithoutArgumentsGivesWhatCreateByClassGives) {
    target::Data const made = create(AllTypes::metaClass(), {});
    target::Data const plain = repository.create(AllTypes::metaClass());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getMetaClass(), AllTypes::metaClass());
    EXPECT_TRUE(made->equalTo(plain));
    // Creating an object does not store it: the result belongs to no layer until something puts it
    // there.
    EXPECT_FALSE(layers.inAnyLayer(target::Object(made)));
    // Class defaults are there, as after create by class.
    ASSERT_NE(single<double>(made, u"Real"), nullptr);
    EXPECT_EQ(*single<double>(made, u"Real"), 1.5);
}

TEST_F(CreateTest, PairsNamingPropertiesAreWrittenIntoTheNewObject) {
    target::Data const made =
        create(AllTypes::metaClass(), {text(u"name"), text(u"Widget"),            // any letter case
                                       text(u"I32s"), std::vector<int>{3, 1, 3},  // many-valued
                                       text(u"UniqueI32s"), std::vector<int>{3, 1, 3},
                                       text(u"Color"), std::vector<int>{2},  // enumeration
                                       text(u"Flag"), std::vector<bool>{true}});
    EXPECT_EQ(nameOf(made), u"Widget");
    EXPECT_EQ(sequence<int>(made, u"I32s"), (std::vector<int>{3, 1, 3}));
    // The unique property drops the repeat and keeps the first occurrence: {3, 1, 3} becomes {3,
    // 1}, while the plain I32s above keeps all three items.
    EXPECT_EQ(sequence<int>(made, u"UniqueI32s"), (std::vector<int>{3, 1}));
    ASSERT_NE(single<int>(made, u"Color"), nullptr);
    // An enumeration value is given and read back as its integer.
    EXPECT_EQ(*single<int>(made, u"Color"), 2);
    ASSERT_NE(single<bool>(made, u"Flag"), nullptr);
    EXPECT_TRUE(*single<bool>(made, u"Flag"));
}

TEST_F(CreateTest, CopyByIdentifierCopiesTheStoredObjectIntoANewSandboxObject) {
    target::Object const original = named(AllTypes::metaClass(), u"Board A");
    original->setSingle(property(original, u"I32"), 7);
    original->getSequence<std::u16string>(property(original, u"Texts")).assign({u"x", u"y"});
    // Only the installation layer holds it; the lookup ignores letter case.
    target::Object const stored = layers.put(DataSource::ZorbelInstall, original);
    ASSERT_TRUE(stored);

    // The copied object brings I32 = 7 and the pair then writes 9, so the pair has to be applied
    // after the copy; the other way round the result would be 7.
    target::Data const made = create(AllTypes::metaClass(), {text(u"Copy"), text(u"board a"),
                                                             text(u"I32"), std::vector<int>{9}});
    ASSERT_TRUE(made);
    EXPECT_NE(made, stored);
    EXPECT_FALSE(layers.inAnyLayer(target::Object(made)));
    EXPECT_EQ(nameOf(made), u"Board A");
    EXPECT_EQ(sequence<std::u16string>(made, u"Texts"), (std::vector<std::u16string>{u"x", u"y"}));
    // The pair overrides the copied value; the stored object keeps its own.
    EXPECT_EQ(*single<int>(made, u"I32"), 9);
    EXPECT_EQ(*single<int>(stored, u"I32"), 7);
}

// An object given directly needs no lookup, so it can be copied although no layer knows it. An
// identifier, by contrast, has to be found in a layer.
TEST_F(CreateTest, CopyByObjectTakesAnyTargetDataWhateverItsClassOrLayer) {
    // A sandbox object that no layer holds.
    target::Object const part = named(target::Processor::metaClass(), u"Part");
    target::Object const source = named(Holder::metaClass(), u"Source");
    source->setSingle(property(source, u"Part"), part);

    target::Data const sameClass = create(Holder::metaClass(), {text(u"Copy"), element(source)});
    EXPECT_NE(sameClass, source);
    EXPECT_EQ(nameOf(sameClass), u"Source");
    // The copy is shallow for references: both holders point to the very same part, not to a clone
    // with equal contents.
    EXPECT_EQ(reference(sameClass, u"Part"), part);

    // Classes are not compared: what both classes have by name is taken over.
    target::Data const otherClass = create(AllTypes::metaClass(), {text(u"Copy"), element(source)});
    EXPECT_EQ(otherClass->getMetaClass(), AllTypes::metaClass());
    EXPECT_EQ(nameOf(otherClass), u"Source");
}

// Most rows hold a single fault and fix its error. The rows with two faults fix the order:
// whichever step runs first decides which error is raised.
TEST_F(CreateTest, FailuresComeInTheOrderOfTheSteps) {
    target::Object const first = named(Holder::metaClass(), u"First");
    target::Object const second = named(Holder::metaClass(), u"Second");
    // A model element that is not target data, so it has the right kind of variant for Copy but
    // still cannot be a source.
    ormel::ModelElement const note = repository.create(target::testing::Note::metaClass());
    std::u16string const holder = u"target.testing.Holder";
    std::string const command = "targetrepository:Command/";
    Raised const wrongCopyType = message(command + "IncorrectCopySpecifierType", {holder});

    struct Case {
        // Printed when a row fails, since the loop would otherwise not show which row it was.
        char const* what;
        ormel::meta::Class cls;
        std::vector<Variant> arguments;
        Raised expected;
    };
    // In the row with I32 = "seven" and Copy = true, the I32 pair comes first in the list, yet the
    // copy error is expected: copying precedes property writes whatever the order of the
    // arguments. Likewise the abstract class fails before its Copy value is looked at.
    std::vector<Case> const cases = {
        {"an identifier that no layer holds",
         Holder::metaClass(),
         {text(u"Copy"), text(u"nobody")},
         message(command + "NoTargetObjectWithID", {holder, std::u16string(u"nobody")})},
        {"an identifier for a class that is no target object",
         target::testing::Detail::metaClass(),
         {text(u"Copy"), text(u"x")},
         message("targetrepository:QueryAPI/InvalidGetId",
                 {std::u16string(u"target.testing.Detail")})},
        {"a logical", Holder::metaClass(), {text(u"Copy"), std::vector<bool>{true}}, wrongCopyType},
        {"a number", Holder::metaClass(), {text(u"Copy"), std::vector<double>{1.0}}, wrongCopyType},
        {"two texts",
         Holder::metaClass(),
         {text(u"Copy"), texts({u"First", u"Second"})},
         wrongCopyType},
        {"an empty text list", Holder::metaClass(), {text(u"Copy"), texts({})}, wrongCopyType},
        {"an empty element list",
         Holder::metaClass(),
         {text(u"Copy"), std::vector<ormel::ModelElement>{}},
         wrongCopyType},
        {"two objects",
         Holder::metaClass(),
         {text(u"Copy"), std::vector<ormel::ModelElement>{first, second}},
         wrongCopyType},
        {"an element that is no target data",
         Holder::metaClass(),
         {text(u"Copy"), element(note)},
         wrongCopyType},
        {"the empty alternative",
         Holder::metaClass(),
         {text(u"Copy"), Variant{}},
         internal("runtime_error", emptyVariantText)},
        {"a wrong copy before a wrong property value",
         AllTypes::metaClass(),
         {text(u"I32"), text(u"seven"), text(u"Copy"), std::vector<bool>{true}},
         message(command + "IncorrectCopySpecifierType",
                 {std::u16string(u"target.testing.AllTypes")})},
        {"an abstract class before a wrong copy",
         target::Object::metaClass(),
         {text(u"Copy"), std::vector<bool>{true}},
         message("varnock:Data/CannotCreateObject", {std::u16string(u"target.Object")})},
        {"arguments that do not pair up",
         Holder::metaClass(),
         {text(u"Copy")},
         internal("invalid_argument", "Name-value arguments must come in pairs.")},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(raisedBy([&] { create(c.cls, c.arguments); }), c.expected) << c.what;
    }
}

// The valid Name pair shows that one bad value fails the whole call. Only the message identifier
// is compared, not its arguments.
TEST_F(CreateTest, APropertyValueThatDoesNotFitRaisesTheFrameworksError) {
    Raised const raised = raisedBy([&] {
        create(AllTypes::metaClass(), {text(u"Name"), text(u"ok"), text(u"I32"), text(u"x")});
    });
    EXPECT_EQ(raised.id, "ormel:messages/CannotCastIncompatibleTypes");
}

// A plug-in for testing::Holder, acting when the remaining arguments hold "Nested".
class PluginTest : public CreateTest {
protected:
    // Replaces the work of the registered plug-in, so it has to be called before the create that
    // should use it.
    void addChildren(std::function<void(target::Data&)> work) { children = std::move(work); }

    // Does nothing by default, so the plug-in can be applied in a test that never calls
    // addChildren. Declared before registration, it is destroyed after it, and the registered
    // callbacks reach it through this.
    std::function<void(target::Data&)> children = [](target::Data&) {};
    CreationPluginRegistration registration{
        Holder::metaClass(), u"Nested",
        [this](ormel::meta::Class const&, std::vector<Variant> const&,
               std::vector<std::u16string> const&) {
            // The inner lambda looks up children only when the plug-in is applied, which is why
            // work set long after registration still takes effect.
            return std::make_shared<FunctionPlugin>(
                [this](target::Data& object) { children(object); });
        }};
};

// Numbering is per class: the first object has no number and the second gets 2. With base "Holder"
// the unnamed processors become "Holder Processor", then 2, 3 and 4, while the FPGA and the inner
// holder each start their own count.
TEST_F(PluginTest, NestedObjectsWithoutIdentifierAreNamedInTraversalOrder) {
    target::Processor const kept = unnamedProcessor();
    // Already named, so it must keep its name and use up no number: the processor after it in
    // Items becomes 2, not 3.
    kept->setName(u"Keep");
    target::Object const inner = target::Object(repository.create(Holder::metaClass()));
    target::Processor const innerPart = unnamedProcessor();
    // Places an unnamed processor one level deeper, which shows whether the traversal goes down
    // into an item before moving on to the next property.
    inner->setSingle(property(inner, u"Part"), innerPart);
    std::vector<ormel::ModelElement> const items = {unnamedProcessor(),
                                                    repository.create(target::FPGA::metaClass()),
                                                    kept, unnamedProcessor(), inner};
    target::Processor const other = unnamedProcessor();
    addChildren([&](target::Data& object) {
        for (auto const& item : items) {
            object->getReferences(property(object, u"Items")).add(item);
        }
        object->setSingle(property(object, u"Other"), other);
    });

    struct Case {
        std::vector<Variant> prefix;
        std::u16string base;
    };
    // The prefix is joined to the class name as it stands: "Lab " carries its own space and gives
    // "Lab Holder". An empty text is accepted and leaves the base as "Holder", the same as no
    // prefix.
    for (Case const& c : std::vector<Case>{{{}, u"Holder"},
                                           {{text(u"IDPrefix"), text(u"Lab ")}, u"Lab Holder"},
                                           {{text(u"IDPrefix"), text(u"")}, u"Holder"}}) {
        // Names given by an earlier round are taken away, so each round names the same objects.
        for (auto const& object : {items[0], items[1], items[3], items[4],
                                   ormel::ModelElement(innerPart), ormel::ModelElement(other)}) {
            target::Object(object)->setName(u"");
        }
        // Nested is no property of the class, so it stays among the remaining arguments and makes
        // the registered plug-in act.
        std::vector<Variant> arguments = {text(u"Nested"), std::vector<double>{1.0}};
        arguments.insert(arguments.end(), c.prefix.begin(), c.prefix.end());
        target::Data const made = create(Holder::metaClass(), arguments);

        std::u16string const& b = c.base;
        // Items come before Other (property order); each item is entered before the next one.
        EXPECT_EQ(nameOf(items[0]), b + u" Processor");
        EXPECT_EQ(nameOf(items[1]), b + u" FPGA");
        EXPECT_EQ(nameOf(items[2]), u"Keep");
        EXPECT_EQ(nameOf(items[3]), b + u" Processor 2");
        EXPECT_EQ(nameOf(items[4]), b + u" Holder");
        // Gets 3 although it sits inside the last item, because nested objects share the counters
        // of the whole call; Other, visited afterwards, gets 4.
        EXPECT_EQ(nameOf(innerPart), b + u" Processor 3");
        EXPECT_EQ(nameOf(other), b + u" Processor 4");
        // The created object itself is never named.
        EXPECT_EQ(nameOf(made), u"");
    }
}

// If a counter outlived its call, the second round would begin at "Holder Processor 4" instead of
// "Holder Processor".
TEST_F(PluginTest, CountersStartAgainWithEveryCall) {
    for (int round = 0; round < 2; ++round) {
        std::vector<target::Processor> made;
        // Set again in every round because the lambda refers to that round's own made vector.
        addChildren([&](target::Data& object) {
            for (int i = 0; i < 3; ++i) {
                made.push_back(unnamedProcessor());
                object->getReferences(property(object, u"Items")).add(made.back());
            }
        });
        create(Holder::metaClass(), {text(u"Nested"), text(u"yes")});
        // Guards the indexing below and also shows that the plug-in was applied exactly once: a
        // second application would leave six entries.
        ASSERT_EQ(made.size(), 3U);
        EXPECT_EQ(nameOf(made[0]), u"Holder Processor");
        EXPECT_EQ(nameOf(made[1]), u"Holder Processor 2");
        EXPECT_EQ(nameOf(made[2]), u"Holder Processor 3");
    }
}

// The plug-in and the pairs write the same two properties, so the surviving values show that the
// pairs are written last.
TEST_F(PluginTest, PairsOverrideWhatThePluginSet) {
    target::Object const chosen = named(target::Processor::metaClass(), u"Chosen");
    addChildren([&](target::Data& object) {
        object->setSingle(property(object, u"Other"), unnamedProcessor());
        target::Object(object)->setName(u"set by the plug-in");
    });
    target::Data const made =
        create(Holder::metaClass(), {text(u"Nested"), text(u"yes"), text(u"Other"), element(chosen),
                                     text(u"Name"), text(u"Mine")});
    EXPECT_EQ(reference(made, u"Other"), chosen);
    EXPECT_EQ(nameOf(made), u"Mine");
}

TEST_F(PluginTest, StoredObjectsReachedFromTheNewObjectAreNeitherRenamedNorEntered) {
    // A stored holder whose part has no identifier; the copy refers to that stored part.
    target::Object const storedPart = target::Object(repository.create(Holder::metaClass()));
    // Sits below the stored part and has no name either. If the traversal entered the stored part,
    // this is the object that would be given one.
    target::Processor const deep = unnamedProcessor();
    storedPart->setSingle(property(storedPart, u"Part"), deep);
    target::Object const source = named(Holder::metaClass(), u"Stored");
    source->setSingle(property(source, u"Part"), storedPart);
    target::Object const stored = layers.put(DataSource::Session, source);
    // Fetched again through the stored holder, because the checks concern the instance the layer
    // holds and not the object the test built.
    target::Object const storedPartInstance(reference(stored, u"Part"));
    ASSERT_TRUE(storedPartInstance);
    // Confirms the precondition of the test: the part really belongs to a layer, so leaving it
    // unnamed is due to its being stored.
    ASSERT_TRUE(layers.layer[DataSource::Session]->contains(storedPartInstance));
    target::Object const storedDeep(reference(storedPartInstance, u"Part"));
    ASSERT_TRUE(storedDeep);

    // The counterpart that must be named. Without it, the empty names below could also mean that
    // naming never ran.
    target::Processor const child = unnamedProcessor();
    addChildren([&](target::Data& object) {
        object->getReferences(property(object, u"Items")).add(child);
    });
    target::Data const made = create(
        Holder::metaClass(), {text(u"Copy"), text(u"Stored"), text(u"Nested"), text(u"yes")});

    // The copy refers to the layer's own part, so giving that part a name here would change a
    // stored object.
    EXPECT_EQ(reference(made, u"Part"), storedPartInstance);
    EXPECT_EQ(storedPartInstance->getName(), u"");
    EXPECT_EQ(storedDeep->getName(), u"");
    EXPECT_EQ(nameOf(child), u"Holder Processor");
}

TEST_F(PluginTest, IDPrefixIsReadOnlyWhenAPluginActs) {
    std::string const types = "varnock:TypeManagement/";
    std::u16string const idPrefix = u"IDPrefix";
    struct Case {
        char const* what;
        Variant prefix;
        Raised expected;
    };
    // Emptiness is checked before type: an empty number list raises InvalidEmpty, while a list
    // holding 1.0 raises InvalidType. Two texts also count as a wrong type, since exactly one is
    // wanted.
    std::vector<Case> const cases = {
        {"an empty text list", texts({}), message(types + "InvalidEmpty", {idPrefix})},
        {"an empty number list", std::vector<double>{},
         message(types + "InvalidEmpty", {idPrefix})},
        {"a number", std::vector<double>{1.0},
         message(types + "InvalidType", {idPrefix, std::u16string(u"String")})},
        {"two texts", texts({u"a", u"b"}),
         message(types + "InvalidType", {idPrefix, std::u16string(u"String")})},
        {"the empty alternative", Variant{}, internal("runtime_error", emptyVariantText)},
    };
    // Runs the same bad prefix twice, with and without the Nested pair, so the only difference
    // between error and success is whether a plug-in is involved.
    for (auto const& c : cases) {
        EXPECT_EQ(raisedBy([&] {
                      create(Holder::metaClass(),
                             {text(u"Nested"), text(u"yes"), text(u"IDPrefix"), c.prefix});
                  }),
                  c.expected)
            << "with a plug-in: " << c.what;
        // Without remaining arguments no plug-in is asked for, and the prefix is never read.
        EXPECT_EQ(raisedBy([&] {
                      create(Holder::metaClass(), {text(u"IDPrefix"), c.prefix});
                  }),
                  nothing)
            << "without a plug-in: " << c.what;
    }
}

TEST_F(CreateTest, TheServiceIsAskedOnlyWithRemainingArgumentsAndAnEmptyAnswerNamesNothing) {
    // Kept as a shared pointer in the test as well, so the recorded requests can be read after the
    // repository has used the service.
    auto const service = std::make_shared<RecordingService>();
    repository.setCreationPluginService(service);

    // Name is a property and IDPrefix is taken out as a reserved argument, so nothing remains and
    // the service is not consulted.
    create(Holder::metaClass(), {text(u"Name"), text(u"h"), text(u"IDPrefix"), text(u"p")});
    EXPECT_TRUE(service->requests.empty());

    target::Processor const child = unnamedProcessor();
    // Only Extra is neither a property nor a reserved name. The numeric prefix would raise
    // InvalidType if a plug-in acted, so a successful call shows it was left alone.
    target::Data const made =
        create(Holder::metaClass(),
               {text(u"Name"), text(u"h"), text(u"Extra"), std::vector<double>{2.0}, text(u"Items"),
                element(child), text(u"IDPrefix"), std::vector<double>{5.0}});
    ASSERT_EQ(service->requests.size(), 1U);
    auto const& request = service->requests.front();
    EXPECT_EQ(request.cls, Holder::metaClass());
    // Two entries make one pair: names and values lie next to each other in a flat list, just as
    // they were passed in.
    ASSERT_EQ(request.remaining.size(), 2U);
    EXPECT_EQ(request.remaining[0], text(u"Extra"));
    EXPECT_EQ(request.remaining[1], Variant(std::vector<double>{2.0}));
    std::vector<std::u16string> names = request.propertyNames;
    // Sorted because the test fixes which property names are reported, not their order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Items", u"Name"}));
    // No plug-in: the malformed prefix is not read and the nested object keeps no name.
    EXPECT_EQ(references(made, u"Items"), std::vector<ormel::ModelElement>{child});
    // Naming depends on a plug-in having been found: the child arrived through an ordinary Items
    // pair, so it stays unnamed.
    EXPECT_EQ(nameOf(child), u"");
}

}  // namespace
