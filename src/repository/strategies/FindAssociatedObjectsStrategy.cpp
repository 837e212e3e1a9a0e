#include "repository/strategies/FindAssociatedObjectsStrategy.hpp"

#include <iterator>
#include <utility>

namespace varnock::repository::internal {

FindAssociatedObjectsStrategy::FindAssociatedObjectsStrategy(
    ITargetRepository* repository, std::function<bool(target::Object)> const& stop)
    : repository(repository), stop(stop) {}

FindAssociatedObjectsStrategy::~FindAssociatedObjectsStrategy() = default;

bool FindAssociatedObjectsStrategy::visitTargetObject(target::Data const&) {
    return true;
}

bool FindAssociatedObjectsStrategy::beginTargetObject(target::Data const&) {
    return true;
}

bool FindAssociatedObjectsStrategy::endTargetObject(target::Data const&) {
    return true;
}

bool FindAssociatedObjectsStrategy::foundTargetObjectProperty(ormel::meta::Property const&,
                                                              ormel::Value const& value) {
    value.checkCompatible<target::Data>();
    return visitAssociatedObject(target::Data(value.getElement()));
}

bool FindAssociatedObjectsStrategy::foundPrimitiveProperty(ormel::meta::Property const&,
                                                           ormel::Value const&) {
    return false;
}

bool FindAssociatedObjectsStrategy::foundPrimitiveCollectionProperty(ormel::meta::Property const&,
                                                                     ormel::Value const&) {
    return false;
}

bool FindAssociatedObjectsStrategy::foundTargetObjectCollectionElement(ormel::meta::Property const&,
                                                                       ormel::Value const&,
                                                                       target::Data const& element,
                                                                       std::uint64_t) {
    return visitAssociatedObject(element);
}

bool FindAssociatedObjectsStrategy::foundNonTargetObjectCollectionProperty(
    ormel::meta::Property const&, ormel::Value const&) {
    return false;
}

bool FindAssociatedObjectsStrategy::visitAssociatedObject(target::Data const& data) {
    target::Object instance;
    if (auto const* object = data.implIf<target::Object::Impl>()) {
        instance = repository->get(object->getMetaClass(), object->getId());
    }
    if (stop(instance)) {
        return false;
    }
    if (instance) {
        associated.insert(instance);
    }
    return true;
}

std::vector<target::Object> FindAssociatedObjectsStrategy::takeAssociatedObjects() {
    std::vector<target::Object> taken(std::make_move_iterator(associated.begin()),
                                      std::make_move_iterator(associated.end()));
    associated.clear();
    return taken;
}

}  // namespace varnock::repository::internal
