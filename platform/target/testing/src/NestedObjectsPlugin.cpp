/*
 * Fills an object with freshly made children by reflection: apply() scans the object's properties
 * once, with canHold() as the filter, to choose the targets, and then creates and attaches the
 * children one at a time.
 */
#include "target/testing/NestedObjectsPlugin.hpp"

#include <utility>

#include <boost/uuid/nil_generator.hpp>

#include "ormel/Model.hpp"
#include "ormel/ReferenceCollection.hpp"
#include "ormel/Value.hpp"

namespace target::testing {
namespace {

using ormel::ModelElementImpl;
using ormel::meta::Property;

// The child's class must conform to the property's type, not the reverse: a property typed Object
// accepts a Processor.
bool canHold(Property const& property, ormel::meta::Class const& cls) {
    return !property->isReadOnly() && property->isSettable() && !property->isDerived() &&
           !property->isHidden() && property->getType()->isClass() &&
           cls->conformsTo(property->getType());
}

}  // namespace

NestedObjectsPlugin::NestedObjectsPlugin(ormel::meta::Class childClass, std::size_t count)
    : childClass_(std::move(childClass)), count_(count) {}

bool NestedObjectsPlugin::apply(target::Data& object) {
    ModelElementImpl& owner = object.getImpl();
    Property single;
    Property collection;
    for (Property const& property : owner.getMetaClassImpl().getAllAttributes()) {
        if (!canHold(property, childClass_)) {
            continue;
        }
        if (property->isMany() && !collection) {
            collection = property;
        } else if (!property->isMany() && !single) {
            single = property;
        }
    }
    // Children are created only when a target exists, in the owner's model, and are initialised
    // before they are attached.
    auto const make = [&] {
        ormel::ModelElement child =
            childClass_->instantiate(owner.getModel(), boost::uuids::nil_uuid());
        child->initialize();
        return child;
    };
    // With a count of 3 and both targets, one child goes to the single property and two to the
    // collection; without a single property, all three go to the collection.
    for (std::size_t i = 0; i < count_; ++i) {
        if (i == 0 && single) {
            owner.set(single, ormel::Value::createElement(make(), single->getType()),
                      ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS);
        } else if (collection) {
            owner.getReferences(collection).add(make());
        }
    }
    return true;
}

}  // namespace target::testing
