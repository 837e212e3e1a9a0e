#pragma once

#include <string>
#include <vector>

#include "ormel/ReferenceCollection.hpp"
#include "ormel/meta/Class.hpp"

namespace varnock::utilities::ormel {

// Class names and handle casts between the framework and the target model.
struct Conversions {
    // The items in collection order as H handles, sharing each element, without a class test.
    template <class H>
    static std::vector<H> castCollectionToVector(::ormel::ReferenceCollection const& collection) {
        std::vector<H> result;
        result.reserve(collection.size());
        for (::ormel::ModelElement const& item : collection.getItems()) {
            result.emplace_back(item);
        }
        return result;
    }

    // The same elements in the same order as To handles, without a class test.
    template <class To, class From>
    static std::vector<To> castTargetToType(std::vector<From> const& handles) {
        std::vector<To> result;
        result.reserve(handles.size());
        for (From const& handle : handles) {
            result.emplace_back(handle);
        }
        return result;
    }

    // The class name the host's target.create and target.get take: the qualified name without its
    // leading "target." ("Processor", "physical.Component", "testing.alt.Board").
    static std::u16string getPartiallyQualifiedName(::ormel::meta::Class const& cls);

    // The class of a name, given with or without prefix ("Processor", "target.Processor"), or in
    // its partially qualified form; matched exactly. Raises an internal invalid_argument for a
    // name that is no class (enumerations included).
    static ::ormel::meta::Class getMetaClassFromString(std::u16string const& name,
                                                       std::u16string const& prefix);
};

}  // namespace varnock::utilities::ormel
