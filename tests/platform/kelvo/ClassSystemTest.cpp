/*
 * Drives host class binding end to end through a resolver that knows four outside classes and a
 * registered class with overloaded methods. Tests announce addresses of local ints as natives and
 * get back host arrays, which they then query, delete, mix in one array or pass to a method call.
 * The resolver, the registered class and the release counter are global to the process, so every
 * test calls setUpZoo first and release counts are compared with a value taken at the start of the
 * test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/core/except/IException.hpp"
#include "kelvo/BindingRegistry.hpp"
#include "kelvo/KvsClass.hpp"
#include "kelvo/KvsDictionary.hpp"
#include "kelvo/KvsInterface.hpp"
#include "kelvo/KvsMethodSignature.hpp"
#include "kelvo/ObjectArrays.hpp"
#include "kelvo/driver/HostDriver.hpp"
#include "zx/Array.hpp"

namespace {

using kelvo::KvsDictionary;
using kelvo::factory::basic::BindingRegistry;
using kelvo::internal::makeInterned;
using Array = kelvo::driver::Array;

// A small zoo of outside classes; a native is a counter of the references host objects hold.
int released = 0;
// Gets the native but leaves it alone, since the natives are ints on the test's stack; only the
// number of calls matters.
void releaseAnimal(void*) {
    ++released;
}

// A class with three overloads of "pick" that report which one ran.
class Picker : public kelvo::KvsClassInfo {
public:
    char const* getName() const override { return "Picker"; }
    void defineClass(kelvo::KvsClass* cls, kelvo::KvsClient*) override {
        for (char const* type : {"zoo.Animal", "zoo.Cat", "any"}) {
            cls->addMethod(new Pick(type));
        }
    }

private:
    class Pick : public kelvo::KvsMethodInfo {
    public:
        // The signature is created here and released in the destructor, so each overload owns its
        // own.
        explicit Pick(char const* type)
            : type_(type), signature_(kelvo::KvsMethodSignature::createMethodSignature()) {
            // The receiver counts as the first input, so a call passes the picker plus one
            // argument, and a call with the picker alone fits no overload.
            signature_->addInputType(makeInterned("zoo.Picker"));
            signature_->addInputType(makeInterned(type));
            signature_->setOutputType(makeInterned("KelvoFactoryString scalar"));
        }
        ~Pick() override { signature_->release(); }
        char const* getName() const override { return "pick"; }
        kelvo::KvsMethodSignature* getMethodSignature() const override { return signature_; }
        void invoke(kelvo::KvsClient*, int& nlhs, kelvo::KvsValue* out, int,
                    kelvo::KvsValue const*) override {
            // Answers with the overload's own type name, which tells the caller which overload
            // ran. Widening char by char is enough because the names are plain ASCII.
            out[0].array = zxCreateString_UTF16(std::u16string(type_.begin(), type_.end()).c_str());
            nlhs = 1;
        }

    private:
        std::string type_;
        kelvo::KvsMethodSignature* signature_;
    };
};

// The static initializer runs once per process, so tests can call this in any order, or alone,
// without registering the picker twice.
void setUpZoo() {
    static bool const done = [] {
        KvsDictionary::setForeignClassResolver(
            [](std::string const& name) -> std::optional<kelvo::ForeignClass> {
                if (name == "zoo.Animal") {
                    return kelvo::ForeignClass{name, {}, false, &releaseAnimal};
                }
                // Cat and Dog are siblings under Animal, while Stone has no superclass. The tests
                // on shared classes and on overload choice rest on this shape.
                if (name == "zoo.Cat" || name == "zoo.Dog") {
                    return kelvo::ForeignClass{name, {"zoo.Animal"}, false, &releaseAnimal};
                }
                if (name == "zoo.Stone") {
                    return kelvo::ForeignClass{name, {}, false, &releaseAnimal};
                }
                // Names outside the zoo are reported as unknown.
                return std::nullopt;
            });
        KvsDictionary::registerClass("zoo.Picker", std::make_unique<Picker>());
        return true;
    }();
    (void)done;
}

// Wraps the announced array in an owner, so resetting or leaving scope gives up that reference.
// The created flag tells a new host object from one found again for the same native.
Array announce(void* native, char const* cls, bool& created) {
    return Array(BindingRegistry::announce(native, makeInterned(cls), created));
}

TEST(ClassSystemTest, ANativeHasOneHostObjectWhileItLives) {
    setUpZoo();
    int cat = 0;
    // The counter is never set back to zero, so only differences from this value mean something.
    int const before = released;
    bool created = false;
    Array first = announce(&cat, "zoo.Cat", created);
    EXPECT_TRUE(created);
    Array second = announce(&cat, "zoo.Cat", created);
    EXPECT_FALSE(created);
    // The two arrays may differ, but the element inside must be the same object.
    EXPECT_EQ(omGetArrayElement(first.get(), 0).get(), omGetArrayElement(second.get(), 0).get());
    first.reset();
    second.reset();
    // Two announcements still lead to one release, because both arrays held the one host object.
    EXPECT_EQ(released, before + 1);
    Array third = announce(&cat, "zoo.Cat", created);
    // The earlier binding went away with its object, so the same address counts as new.
    EXPECT_TRUE(created);

    // Deleting ends the binding at once, and only once.
    kelvo::driver::deleteObjects(third.get());
    EXPECT_EQ(released, before + 2);
    EXPECT_EQ(kelvo::driver::boundObject(third.get(), 0, "zoo.Cat"), nullptr);
    // Dropping the last array of a deleted object must not release the native again, so the count
    // stays at before + 2.
    third.reset();
    EXPECT_EQ(released, before + 2);

    // A null native has no identity to look up: each announcement yields a separate object, and
    // none of them has a bound pointer.
    Array const nobody = announce(nullptr, "zoo.Cat", created);
    Array const nobodyElse = announce(nullptr, "zoo.Cat", created);
    EXPECT_NE(omGetArrayElement(nobody.get(), 0).get(),
              omGetArrayElement(nobodyElse.get(), 0).get());
    EXPECT_EQ(kelvo::driver::boundObject(nobody.get(), 0, "zoo.Cat"), nullptr);
}

TEST(ClassSystemTest, AnObjectAnswersForItsClassAndItsSuperclasses) {
    setUpZoo();
    int cat = 0;
    bool created = false;
    Array const object = announce(&cat, "zoo.Cat", created);
    EXPECT_EQ(kelvo::driver::boundObject(object.get(), 0, "zoo.Cat"), &cat);
    EXPECT_EQ(kelvo::driver::boundObject(object.get(), 0, "zoo.Animal"), &cat);
    // A sibling class is refused although both derive from zoo.Animal; otherwise a caller would
    // get a pointer of the wrong type.
    EXPECT_EQ(kelvo::driver::boundObject(object.get(), 0, "zoo.Dog"), nullptr);
}

TEST(ClassSystemTest, AMixedArraySettlesOnTheClassItsElementsShare) {
    setUpZoo();
    int cat = 0, otherCat = 0, dog = 0, stone = 0;
    bool created = false;
    Array const cats[] = {announce(&cat, "zoo.Cat", created),
                          announce(&otherCat, "zoo.Cat", created)};
    Array const dogArray = announce(&dog, "zoo.Dog", created);
    Array const stoneArray = announce(&stone, "zoo.Stone", created);
    struct Case {
        std::vector<zxArray_tag*> elements;
        std::string settled;
    };
    // Two cats keep zoo.Cat, a cat and a dog meet at zoo.Animal, and a cat and a stone have
    // nothing in common, so the general class stays.
    for (Case const& c :
         std::vector<Case>{{{cats[0].get(), cats[1].get()}, "zoo.Cat"},
                           {{cats[0].get(), dogArray.get()}, "zoo.Animal"},
                           {{cats[0].get(), stoneArray.get()}, "zorbel.mixin.Heterogeneous"}}) {
        // The list starts with the general class so that it can take elements of different
        // classes; the class is narrowed only once all elements are in.
        Array const list(
            omCreateKELVOMatrix(1, c.elements.size(), makeInterned("zorbel.mixin.Heterogeneous")));
        for (std::size_t i = 0; i < c.elements.size(); ++i) {
            omSetArrayElement(list.get(), i, omGetArrayElement(c.elements[i], 0).get());
        }
        omSetClassOfHeterogeneousArray(list.get());
        EXPECT_EQ(zxGetClassName(list.get()), c.settled);
    }
}

TEST(ClassSystemTest, CallsGoToTheBestFittingSignature) {
    setUpZoo();
    // The class can be found only because setUpZoo registered it.
    kelvo::KvsClass* picker = KvsDictionary::findClass("zoo.Picker");
    Array const self(omCreateKELVOMatrix(1, 1, picker->getClassId()));
    kelvo::KvsInterfacePtr const made(kelvo::KvsInterface::create(picker));
    omSetArrayElement(self.get(), 0, made.get());
    int cat = 0, dog = 0, stone = 0;
    bool created = false;
    Array const catArray = announce(&cat, "zoo.Cat", created);
    Array const dogArray = announce(&dog, "zoo.Dog", created);
    Array const stoneArray = announce(&stone, "zoo.Stone", created);
    Array const number(zxCreateDoubleScalar(1));
    struct Case {
        zxArray_tag* argument;
        std::u16string picked;
    };
    // Zoo.Animal is added before zoo.Cat, so taking the first overload that accepts a cat would
    // give the wrong answer. The dog has no overload of its own and goes to its superclass before
    // "any"; the stone and the number are left with "any".
    for (Case const& c : std::vector<Case>{{catArray.get(), u"zoo.Cat"},
                                           {dogArray.get(), u"zoo.Animal"},
                                           {stoneArray.get(), u"any"},
                                           {number.get(), u"any"}}) {
        Array const result = kelvo::driver::call(self.get(), "pick", {c.argument});
        EXPECT_EQ(zxGetChars(result.get()), c.picked);
    }
    try {
        kelvo::driver::call(self.get(), "pick", {});
        ADD_FAILURE() << "a call without its input ran";
    } catch (foundation::core::except::IMsgIDException const& e) {
        // Checking the identifier makes sure the call failed for want of a matching overload and
        // not for another reason.
        EXPECT_EQ(e.GetID(), "kelvo:Invoke:NoMatchingSignature");
    }
}

}  // namespace
