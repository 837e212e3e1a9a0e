/*
 * Carries out the model changes that reading a file asks for: making elements, setting values,
 * attaching and clearing objects, and looking up references. Many-valued properties go through the
 * element's reference collection and single-valued ones through set, so each object method first
 * asks isMany. Writes to single properties pass publicAccess.
 */
#include "ormel/io/ModelBuilder.hpp"

#include <algorithm>
#include <vector>

#include "ormel/ReferenceCollection.hpp"
#include "ormel/detail/Raise.hpp"

namespace ormel::io {

namespace {

constexpr auto publicAccess = ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS;

}  // namespace

ModelBuilder::~ModelBuilder() = default;

ModelElement ModelBuilder::instantiate(Model const& model, meta::Class const& cls,
                                       ElementId const& id) {
    return cls->instantiate(model, id.getElementId());
}

// The property list makes no difference here; the call goes on to the overload without it.
ModelElement ModelBuilder::instantiate(Model const& model, meta::Class const& cls,
                                       ElementId const& id,
                                       std::vector<meta::PropertyImpl const*> const&) {
    return instantiate(model, cls, id);
}

Value ModelBuilder::instantiateDataType(meta::DataType const& type) {
    return Value::createEmpty(type);
}

void ModelBuilder::setObjectValue(ModelElement const& element, meta::Property const& property,
                                  ModelElement const& value) {
    if (property->isMany()) {
        element->getReferences(property).add(value);
        return;
    }
    element->set(property, Value::createElement(value, property->getType()), publicAccess);
}

void ModelBuilder::setObjectValue(ModelElement const& element, meta::Property const& property,
                                  ModelElement const& value, unsigned long index) {
    if (!property->isMany()) {
        setObjectValue(element, property, value);
        return;
    }
    auto& references = element->getReferences(property);
    // An index past the end is cut to the end: with three references, index 7 inserts at 3.
    references.insert(std::min<std::size_t>(index, references.size()), value);
}

// Contained objects are destroyed as well as detached, while objects merely referred to live on.
void ModelBuilder::clearObjectValue(ModelElement const& element, meta::Property const& property) {
    bool const composite = property->isComposite();
    if (property->isMany()) {
        auto& references = element->getReferences(property);
        if (composite) {
            // The children are copied first, so the loop does not depend on the collection staying
            // unchanged while they are destroyed.
            std::vector<ModelElement> const children(references.begin(), references.end());
            for (auto const& child : children) {
                child->destroy();
            }
        }
        references.clear();
        return;
    }
    if (composite) {
        if (auto const child = element->get(property, publicAccess).getElement()) {
            child->destroy();
        }
    }
    element->set(property, Value::createEmptyValue(property), publicAccess);
}

void ModelBuilder::setValue(ModelElement const& element, meta::Property const& property,
                            Value const& value) {
    element->set(property, value, publicAccess);
}

void ModelBuilder::setValue(Value const& target, meta::Property const& property,
                            Value const& value) {
    // The element is asked for on single values alone; other kinds become an empty element and are
    // refused below.
    auto const element =
        target.getKind() == Value::singleKind ? target.getElement() : ModelElement();
    if (!element) {
        detail::raiseInvalidArgument("Only element values have properties to set.");
    }
    setValue(element, property, value);
}

Value ModelBuilder::createEmptyOptionalValue(meta::Type const& type) {
    return Value::createEmpty(type);
}

ModelElement ModelBuilder::findReference(Model const& model, ElementId const& id) {
    // An id without an element identifier matches nothing, so the model is not searched.
    if (!id.hasElementId()) {
        return {};
    }
    ModelElement found;
    // This walks the elements one by one, so each lookup costs time in proportion to the model.
    // Returning false ends the walk at the first match.
    model->forEachElement([&](ModelElement const& element) {
        if (element->getElementId() == id.getElementId()) {
            found = element;
            return false;
        }
        return true;
    });
    return found;
}

}  // namespace ormel::io
