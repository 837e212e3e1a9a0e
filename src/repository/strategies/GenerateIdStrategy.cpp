#include "repository/strategies/GenerateIdStrategy.hpp"

#include <string>
#include <utility>

namespace varnock::repository::internal {

GenerateIdStrategy::GenerateIdStrategy(NamePrefix namePrefix, ormel::Model scope)
    : namePrefix(std::move(namePrefix)), scope(std::move(scope)) {
    counters.max_load_factor(1.0F);
}

GenerateIdStrategy::~GenerateIdStrategy() = default;

bool GenerateIdStrategy::visitTargetObject(target::Data const&) {
    return true;
}

bool GenerateIdStrategy::beginTargetObject(target::Data const&) {
    return true;
}

bool GenerateIdStrategy::endTargetObject(target::Data const&) {
    return true;
}

bool GenerateIdStrategy::foundTargetObjectProperty(ormel::meta::Property const&,
                                                   ormel::Value const& value) {
    value.checkCompatible<target::Data>();
    target::Data const held(value.getElement());
    if (!held) {
        return true;
    }
    return generateName(held);
}

bool GenerateIdStrategy::foundPrimitiveProperty(ormel::meta::Property const&, ormel::Value const&) {
    return false;
}

bool GenerateIdStrategy::foundPrimitiveCollectionProperty(ormel::meta::Property const&,
                                                          ormel::Value const&) {
    return false;
}

bool GenerateIdStrategy::foundTargetObjectCollectionElement(ormel::meta::Property const&,
                                                            ormel::Value const&,
                                                            target::Data const& element,
                                                            std::uint64_t) {
    return generateName(element);
}

bool GenerateIdStrategy::foundNonTargetObjectCollectionProperty(ormel::meta::Property const&,
                                                                ormel::Value const&) {
    return false;
}

bool GenerateIdStrategy::generateName(target::Data const& data) {
    if (!inScope(data)) {
        return false;
    }
    if (data.implIf<target::Object::Impl>() == nullptr) {
        return true;
    }
    target::Object object(data);
    if (!object->getId().empty()) {
        return true;
    }
    std::u16string name = namePrefix(object);
    unsigned const count = ++counters[name];
    if (count > 1) {
        std::string const digits = std::to_string(count);
        name += u' ';
        name.append(digits.begin(), digits.end());
    }
    object->setName(name);
    return true;
}

bool GenerateIdStrategy::inScope(target::Data const& data) const {
    ormel::ModelElement const& element = data;
    return !scope || element->getModel() == scope;
}

}  // namespace varnock::repository::internal
