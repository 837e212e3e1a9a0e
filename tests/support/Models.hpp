#pragma once

#include <string>

#include <boost/uuid/nil_generator.hpp>

#include "ormel/DefaultWorkQueueFactory.hpp"
#include "ormel/Model.hpp"
#include "ormel/ModelConstellation.hpp"
#include "ormel/meta/Class.hpp"
#include "target/ModelClasses.hpp"
#include "target/Object.hpp"

namespace support {

// A new empty model that can hold every class of the target model.
inline ormel::Model newModel() {
    target::getModelClasses();
    return ormel::Model::create(boost::uuids::nil_uuid(), ormel::ModelConstellation{},
                                ormel::DefaultWorkQueueFactory{});
}

// A new element of H's class (or cls) with its class defaults, named when a name is given.
template <class H>
H make(ormel::Model const& model, std::u16string const& name = {},
       ormel::meta::Class const& cls = H::metaClass()) {
    auto element = cls->instantiate(model, boost::uuids::nil_uuid());
    element->initialize();
    if (!name.empty()) {
        target::Object(element)->setName(name);
    }
    return H(element);
}

}  // namespace support
