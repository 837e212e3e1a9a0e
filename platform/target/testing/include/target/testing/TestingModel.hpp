#pragma once

// Classes that exist only for tests: together they let every behaviour of the model's users be
// reached (hidden classes and properties, non-assignable containments, elements that are not
// target data, shared simple names, odd values). Defined, and so known to the meta registry, when
// the library is loaded. Properties are reached reflectively by name.

#include "ormel/meta/Class.hpp"
#include "ormel/meta/Enum.hpp"
#include "target/Alias.hpp"
#include "target/FPGA.hpp"
#include "target/Object.hpp"
#include "target/Processor.hpp"

namespace target::testing {

// Declares a handle class Name deriving from Base, with only its meta class.
#define VARNOCK_TESTING_HANDLE(Name, Base)                                            \
    class Name : public Base {                                                        \
    public:                                                                           \
        Name() noexcept = default;                                                    \
        explicit Name(ormel::ModelElement const& element) noexcept : Base(element) {} \
        static ormel::meta::Class metaClass();                                        \
    }

// "target.testing.Color": Red 1, Green 2, Blue 3.
ormel::meta::Enum colorEnum();

// One property of every standard type, single and many; an enumeration single (default Red) and
// many (not assignable); references single, sequence and set; derived properties with odd values:
// PlainTexts and PlainI32s read as plain sequences of Texts and I32s, OddSingle (single-valued)
// reads as a plain sequence {1, 2}, NoCollection (many-valued) as a collection value without
// collection object. Defaults: Flag false, Real 1.5, Color Red; Text and the integers none.
VARNOCK_TESTING_HANDLE(AllTypes, Object);

// References Part, Other (Object), Items (sequence), Fixed (sequence, not assignable), Info (a
// HiddenThing); hidden HiddenText, HiddenTexts, HiddenRef, HiddenItems.
VARNOCK_TESTING_HANDLE(Holder, Object);

// A hidden class.
VARNOCK_TESTING_HANDLE(HiddenThing, Object);

// An element that is not target data, with one Text.
VARNOCK_TESTING_HANDLE(Note, ormel::ModelElement);

// Composite collections of notes: Notes, FixedNotes (not assignable), HiddenNotes (hidden).
VARNOCK_TESTING_HANDLE(NoteHolder, Object);

// Data that is no target object, with an Integer Value (default 0).
VARNOCK_TESTING_HANDLE(Detail, Data);

// Children, a composite sequence of Details, in which the initialiser puts one with Value 1.
VARNOCK_TESTING_HANDLE(DefaultChildren, Object);

VARNOCK_TESTING_HANDLE(SpecialAlias, Alias);
VARNOCK_TESTING_HANDLE(SpecialProcessor, Processor);
VARNOCK_TESTING_HANDLE(SpecialFPGA, FPGA);

// Simple names that lower-case to "function" and "signature".
VARNOCK_TESTING_HANDLE(Function, Object);
VARNOCK_TESTING_HANDLE(Signature, Object);

// Shares its simple name with target::Board and alt::Board.
VARNOCK_TESTING_HANDLE(Board, Object);

namespace alt {
VARNOCK_TESTING_HANDLE(Board, Object);
}  // namespace alt

#undef VARNOCK_TESTING_HANDLE

// Every concrete test class.
std::vector<ormel::meta::Class> const& getTestingClasses();

}  // namespace target::testing
