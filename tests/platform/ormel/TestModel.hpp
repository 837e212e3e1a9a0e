#pragma once

// A small model defined only for the framework's tests: one class with a
// property of every kind, a part class contained by it, a subclass, an
// abstract and a hidden class, and an enumeration.

#include <atomic>
#include <string>

#include "ormel/ormel.hpp"

namespace ormeltest {

// Counts live element implementations of the test classes (leak checks).
extern std::atomic<int> liveElements;

class ThingImpl : public ormel::ModelElementImpl {
public:
    ThingImpl() noexcept { ++liveElements; }
    ~ThingImpl() override { --liveElements; }
    int initializeCalls = 0;
    void initialize() override;
};

class PartImpl : public ormel::ModelElementImpl {
public:
    PartImpl() noexcept { ++liveElements; }
    ~PartImpl() override { --liveElements; }
};

class Thing : public ormel::ElementHandle<ThingImpl> {
public:
    using Impl = ThingImpl;
    using ElementHandle::ElementHandle;
    static ormel::meta::Class metaClass();
};

class Part : public ormel::ElementHandle<PartImpl> {
public:
    using Impl = PartImpl;
    using ElementHandle::ElementHandle;
    static ormel::meta::Class metaClass();
};

struct TestModel {
    ormel::meta::Enum color;         // "test.Color": Red 1, Green 2, Blue 3
    ormel::meta::Class thing;        // "test.Thing"
    ormel::meta::Class part;         // "test.sub.Part"
    ormel::meta::Class special;      // "test.Special", a Thing
    ormel::meta::Class abstractOne;  // "test.Abstract", abstract
    ormel::meta::Class hidden;       // "test.Hidden", hidden, a Thing

    // Looks a property of Thing (or Part, for "Value"/"Owner") up by name.
    ormel::meta::Property operator()(char16_t const* name) const;
    ormel::meta::Property partProperty(char16_t const* name) const;
};

// Defined once per process, on first use.
TestModel const& model();

ormel::meta::Type standard(ormel::meta::PrimitiveKind kind);

// Every element of the model in table order, each with its container and all
// stored and derived values rendered as text.
std::u16string fingerprint(ormel::Model const& m);

}  // namespace ormeltest
