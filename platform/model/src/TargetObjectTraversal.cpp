#include "varnock/model/foundation/TargetObjectTraversal.hpp"

#include <unordered_set>
#include <vector>

#include "ormel/ReferenceCollection.hpp"
#include "ormel/detail/Raise.hpp"
#include "ormel/meta/Class.hpp"

namespace varnock::model::foundation {
namespace {

using ormel::ModelElement;
using ormel::ModelElementImpl;
using ormel::Value;
using ormel::meta::Property;
using ormel::meta::PropertyImpl;

constexpr auto publicAccess = ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS;

// The element behind any handle, target data or not.
ModelElementImpl& element(ModelElement const& handle) {
    return handle.getImpl();
}

bool holdsElements(PropertyImpl const& property) {
    auto const& type = property.getType().getImpl();
    return type.isClass() && !type.isEnum();
}

class Walk {
public:
    explicit Walk(TargetObjectTraversal::Strategy& strategy)
        : strategy_(strategy), data_(target::Data::metaClass()) {}

    void enter(target::Data const& object) {
        entered_.insert(object.get());
        strategy_.beginTargetObject(object);
        auto const& properties = element(object).getMetaClassImpl().getAllAttributes();
        // Values first, so that an object's identity is complete before its references are
        // followed (a copy met again through a cycle is then recognised).
        for (Property const& property : properties) {
            if (!holdsElements(property.getImpl())) {
                reportValue(object, property);
            }
        }
        for (Property const& property : properties) {
            if (holdsElements(property.getImpl())) {
                reportElements(object, property);
            }
        }
        strategy_.endTargetObject(object);
    }

private:
    void reportValue(target::Data const& owner, Property const& property) {
        if (strategy_.skipProperty(property, owner)) {
            return;
        }
        PropertyImpl const& p = property.getImpl();
        Value const value = element(owner).get(property, publicAccess);
        if (!p.isMany()) {
            strategy_.foundPrimitiveProperty(property, value);
        } else if (p.getType().getImpl().isEnum()) {
            strategy_.foundNonTargetObjectCollectionProperty(property, value);
        } else {
            strategy_.foundPrimitiveCollectionProperty(property, value);
        }
    }

    void reportElements(target::Data const& owner, Property const& property) {
        PropertyImpl const& p = property.getImpl();
        bool const holdsData = p.getType().getImpl().conformsTo(data_);
        if (!p.isMany() && !holdsData) {
            return;  // a single element that is no target data has no callback
        }
        if (strategy_.skipProperty(property, owner)) {
            return;
        }
        Value const value = element(owner).get(property, publicAccess);
        if (!p.isMany()) {
            ModelElement const held = value.getElement();
            if (held && strategy_.foundTargetObjectProperty(property, value)) {
                enterOnce(held);
            }
            return;
        }
        if (!holdsData) {
            strategy_.foundNonTargetObjectCollectionProperty(property, value);
            return;
        }
        if (!strategy_.foundTargetObjectCollectionPublicProperty(property, value)) {
            return;
        }
        ormel::ReferenceCollection const* collection = value.getReferenceCollection();
        if (collection == nullptr) {
            return;
        }
        // A snapshot: strategies may change the model while its elements are reported.
        std::vector<ModelElement> const items = collection->getItems();
        for (std::size_t i = 0; i < items.size(); ++i) {
            target::Data const item(items[i]);
            if (strategy_.foundTargetObjectCollectionElement(property, value, item, i)) {
                enterOnce(item);
            }
        }
    }

    void enterOnce(ModelElement const& held) {
        if (held && !entered_.contains(held.get())) {
            enter(target::Data(held));
        }
    }

    TargetObjectTraversal::Strategy& strategy_;
    ormel::meta::Class const data_;
    std::unordered_set<ModelElementImpl const*> entered_;
};

}  // namespace

TargetObjectTraversal::Strategy::~Strategy() = default;

bool TargetObjectTraversal::Strategy::skipProperty(ormel::meta::Property const& property,
                                                   target::Data const& /*owner*/) {
    PropertyImpl const& p = property.getImpl();
    if (p.isDerived()) {
        return true;
    }
    return p.hasOpposite() && p.getOpposite()->isComposite();
}

bool TargetObjectTraversal::Strategy::foundTargetObjectCollectionPublicProperty(
    ormel::meta::Property const& /*property*/, ormel::Value const& /*value*/) {
    return true;
}

TargetObjectTraversal::TargetObjectTraversal(std::shared_ptr<Strategy> strategy)
    : strategy_(std::move(strategy)) {
    if (!strategy_) {
        ormel::detail::raiseInvalidArgument("A traversal needs a strategy.");
    }
}

void TargetObjectTraversal::execute(target::Data const& root) {
    if (!root) {
        ormel::detail::raiseInvalidArgument("Cannot traverse an empty object.");
    }
    if (!strategy_->visitTargetObject(root)) {
        return;
    }
    Walk(*strategy_).enter(root);
}

}  // namespace varnock::model::foundation
