#pragma once

#include <vector>

#include "ormel/Model.hpp"
#include "ormel/ModelElement.hpp"
#include "ormel/Value.hpp"
#include "ormel/io/ElementId.hpp"
#include "ormel/meta/Class.hpp"
#include "ormel/meta/DataType.hpp"
#include "ormel/meta/Property.hpp"
#include "ormel/meta/Type.hpp"

namespace ormel::io {

// Makes the elements and sets the values a reader finds in a file. The XML
// reader creates every element and sets every value through its builder, so
// a subclass can add to or replace each step. The base versions work on the
// framework directly; they run in the caller's transaction.
class ModelBuilder {
public:
    virtual ~ModelBuilder();

    // A raw element of cls in model (no initializer), with the element
    // identifier of id when it has one.
    virtual ModelElement instantiate(Model const& model, meta::Class const& cls,
                                     ElementId const& id);
    // The same, told which properties the file sets on the element right after: values, and
    // single children (so that a builder that initialises elements need not make defaults the
    // file replaces). The base ignores filled.
    virtual ModelElement instantiate(Model const& model, meta::Class const& cls,
                                     ElementId const& id,
                                     std::vector<meta::PropertyImpl const*> const& filled);
    // A value of the data type without datum.
    virtual Value instantiateDataType(meta::DataType const& type);
    // Single-valued property: sets value. Many-valued: appends it.
    virtual void setObjectValue(ModelElement const& element, meta::Property const& property,
                                ModelElement const& value);
    // Many-valued property: inserts value before position index (at the end
    // when index is past it). Single-valued: as the three-argument form.
    virtual void setObjectValue(ModelElement const& element, meta::Property const& property,
                                ModelElement const& value, unsigned long index);
    // Empties an element-valued property. What a composite property held is
    // destroyed with it; referenced elements are only let go.
    virtual void clearObjectValue(ModelElement const& element, meta::Property const& property);
    // Reflective set: a single value, an empty value to unset, or a plain
    // sequence that becomes the whole content of a many-valued property.
    virtual void setValue(ModelElement const& element, meta::Property const& property,
                          Value const& value);
    // Sets property of the element that target holds (a single element
    // value). Data-type values have no properties in this framework: any
    // other target raises an internal failure.
    virtual void setValue(Value const& target, meta::Property const& property, Value const& value);
    // A single value of type without datum: what an unset property reads as.
    virtual Value createEmptyOptionalValue(meta::Type const& type);
    // The element of model whose element identifier id carries; empty when
    // id has none or no element has it.
    virtual ModelElement findReference(Model const& model, ElementId const& id);
};

}  // namespace ormel::io
