#pragma once

// Classes defined only for the XML reader and writer tests:
//   iotest.Named  abstract; Name (String), Id (derived: its Name)
//   iotest.Item   a Named with one property of every kind
//   iotest.Part   no identity; Value, Text, a nested Sub part, a Tag reference
//   iotest.Holder a Named whose initializer makes a default Part in Part and
//                 in Parts
//   iotest.Color  Red 1, Green 2, Blue 3

#include <string>

#include "ormel/ormel.hpp"

namespace iotest {

struct Classes {
    ormel::meta::Enum color;
    ormel::meta::Class named;
    ormel::meta::Class item;
    ormel::meta::Class part;
    ormel::meta::Class holder;

    ormel::meta::Property operator()(ormel::meta::Class const& cls, char16_t const* name) const {
        return cls->getProperty(name);
    }
};

Classes const& classes();

ormel::meta::Type standard(ormel::meta::PrimitiveKind kind);

ormel::Model newModel();

// A new element of cls with Name set when name is given.
ormel::ModelElement make(ormel::Model const& model, ormel::meta::Class const& cls,
                         char16_t const* name = nullptr);

void set(ormel::ModelElement const& element, char16_t const* property, ormel::Value const& value);
ormel::Value get(ormel::ModelElement const& element, char16_t const* property);
template <class T>
void setSingle(ormel::ModelElement const& element, char16_t const* property, T const& datum) {
    auto const p = element->getMetaClass()->getProperty(property);
    set(element, property, ormel::Value::create(p->getType(), datum));
}
void setRef(ormel::ModelElement const& element, char16_t const* property,
            ormel::ModelElement const& target);
void addRef(ormel::ModelElement const& element, char16_t const* property,
            ormel::ModelElement const& target);

// The model as text: the top-level elements in order with their contained
// children nested, every stored property (reals by bit pattern, texts by
// code unit), references by their target's position in the model or, for
// elements of another model, by class and Name. Two models with the same
// description hold the same data.
std::string describe(ormel::Model const& model);

}  // namespace iotest
