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

// Walks with a stack of its own instead of one call per level, so that a chain of references as
// deep as memory allows cannot overflow the thread's stack. The order of the strategy's calls is
// that of a depth-first walk: a held object is entered, and finished, before the next property or
// element of its holder.
class Walk {
public:
    explicit Walk(TargetObjectTraversal::Strategy& strategy)
        : strategy_(strategy), data_(target::Data::metaClass()) {}

    void run(target::Data const& root) {
        enter(root);
        while (!stack_.empty()) {
            step();
        }
    }

private:
    struct Level {
        Level(target::Data object, std::vector<Property> const& properties)
            : object(std::move(object)), properties(&properties) {}

        target::Data object;
        std::vector<Property> const* properties;
        // Values first (0 to n - 1), then element-valued properties (n to 2n - 1), so that an
        // object's identity is complete before its references are followed (a copy met again
        // through a cycle is then recognised).
        std::size_t next = 0;
        // The collection whose elements are being reported, if any.
        Property collectionProperty;
        Value collection;
        std::vector<ModelElement> items;
        std::size_t nextItem = 0;
    };

    void enter(target::Data const& object) {
        entered_.insert(object.get());
        auto const& properties = element(object).getMetaClassImpl().getAllAttributes();
        stack_.emplace_back(object, properties);
        strategy_.beginTargetObject(object);
    }

    void enterOnce(ModelElement const& held) {
        if (held && !entered_.contains(held.get())) {
            enter(target::Data(held));
        }
    }

    // One call of the strategy, or one entry or exit of an object. Reads what it needs from the
    // top level before entering another, which moves the levels.
    void step() {
        Level& level = stack_.back();
        if (level.nextItem < level.items.size()) {
            std::size_t const index = level.nextItem++;
            target::Data const item(level.items[index]);
            if (strategy_.foundTargetObjectCollectionElement(level.collectionProperty,
                                                             level.collection, item, index)) {
                enterOnce(item);
            }
            return;
        }
        std::size_t const count = level.properties->size();
        if (level.next < 2 * count) {
            bool const values = level.next < count;
            Property const& property = (*level.properties)[level.next % count];
            ++level.next;
            if (holdsElements(property.getImpl()) != values) {
                if (values) {
                    reportValue(level.object, property);
                } else {
                    reportElements(level, property);
                }
            }
            return;
        }
        target::Data const object = std::move(level.object);
        stack_.pop_back();
        strategy_.endTargetObject(object);
    }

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

    void reportElements(Level& level, Property const& property) {
        target::Data const owner = level.object;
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
        level.collectionProperty = property;
        level.collection = value;
        level.items = collection->getItems();
        level.nextItem = 0;
    }

    TargetObjectTraversal::Strategy& strategy_;
    ormel::meta::Class const data_;
    std::unordered_set<ModelElementImpl const*> entered_;
    std::vector<Level> stack_;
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
    Walk(*strategy_).run(root);
}

}  // namespace varnock::model::foundation
