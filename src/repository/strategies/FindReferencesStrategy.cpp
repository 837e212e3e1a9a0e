#include "repository/strategies/FindReferencesStrategy.hpp"

#include <utility>

namespace varnock::repository {

FindReferencesStrategy::FindReferencesStrategy(std::vector<target::Object> const& targets,
                                               Callback callback)
    : targets(targets), callback(std::move(callback)) {
    for (std::size_t i = 0; i < targets.size(); ++i) {
        auto const& target = targets[i];
        if (!target) {
            compareAll = true;
            break;
        }
        byIdentity[{&target->getMetaClassImpl(), target->getId()}].push_back(i);
    }
}

std::size_t FindReferencesStrategy::KeyHash::operator()(
    std::pair<ormel::meta::ClassImpl const*, std::u16string> const& key) const noexcept {
    return std::hash<std::u16string>{}(key.second) ^
           (std::hash<void const*>{}(key.first) * 0x9e3779b97f4a7c15ULL);
}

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
    if (compareAll) {
        for (auto const& target : targets) {
            if (target->equalTo(data)) {
                return &target;
            }
        }
        return nullptr;
    }
    auto const* object = data.implIf<target::Object::Impl>();
    if (object == nullptr) {
        return nullptr;
    }
    auto const found = byIdentity.find({&object->getMetaClassImpl(), object->getId()});
    if (found == byIdentity.end()) {
        return nullptr;
    }
    for (auto const index : found->second) {
        if (targets[index]->equalTo(data)) {
            return &targets[index];
        }
    }
    return nullptr;
}

}  // namespace varnock::repository
