#include "repository/strategies/FindReferencesStrategy.hpp"

#include <utility>

namespace varnock::repository {

FindReferencesStrategy::FindReferencesStrategy(std::vector<target::Object> const& targets,
                                               Callback callback)
    : targets(targets), callback(std::move(callback)) {}

FindReferencesStrategy::FindReferencesStrategy(std::vector<target::Object> const& targets,
                                               std::function<void(target::Object&)> callback)
    : FindReferencesStrategy(targets, [callback = std::move(callback)](
                                          target::Object& referenced, target::Data&,
                                          ormel::meta::Property const&) { callback(referenced); }) {
}

FindReferencesStrategy::~FindReferencesStrategy() = default;

bool FindReferencesStrategy::visitTargetObject(target::Data const& root) {
    return findTarget(root) == nullptr;
}

bool FindReferencesStrategy::beginTargetObject(target::Data const& object) {
    objectPath.push_back(object);
    return true;
}

bool FindReferencesStrategy::endTargetObject(target::Data const&) {
    objectPath.pop_back();
    return true;
}

bool FindReferencesStrategy::foundTargetObjectProperty(ormel::meta::Property const& property,
                                                       ormel::Value const& value) {
    value.checkCompatible<target::Data>();
    return checkReference(target::Data(value.getElement()), property);
}

bool FindReferencesStrategy::foundPrimitiveProperty(ormel::meta::Property const&,
                                                    ormel::Value const&) {
    return false;
}

bool FindReferencesStrategy::foundPrimitiveCollectionProperty(ormel::meta::Property const&,
                                                              ormel::Value const&) {
    return false;
}

bool FindReferencesStrategy::foundTargetObjectCollectionElement(
    ormel::meta::Property const& property, ormel::Value const&, target::Data const& element,
    std::uint64_t) {
    return checkReference(element, property);
}

bool FindReferencesStrategy::foundNonTargetObjectCollectionProperty(ormel::meta::Property const&,
                                                                    ormel::Value const&) {
    return false;
}

bool FindReferencesStrategy::checkReference(target::Data const& referenced,
                                            ormel::meta::Property const& property) {
    if (findTarget(referenced) == nullptr) {
        return true;
    }
    target::Object met(referenced);
    callback(met, objectPath.back(), property);
    return false;
}

target::Object const* FindReferencesStrategy::findTarget(target::Data const& data) const {
    for (auto const& target : targets) {
        if (target->equalTo(data)) {
            return &target;
        }
    }
    return nullptr;
}

}  // namespace varnock::repository
