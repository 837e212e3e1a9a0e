/*
 * Gives the reader and writer tests short ways to count elements, to read and set references by
 * property name, and to look into the arguments of a failure. The helpers go through reflection,
 * so a test can use model classes without their typed accessors.
 */
#pragma once

// Files, models and failure inspection shared by the reader and writer tests.

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "ormel/Model.hpp"
#include "ormel/Value.hpp"
#include "resource_core/BaseMsgID.hpp"
#include "support/Models.hpp"
#include "support/RepositoryFailure.hpp"
#include "support/TempFolder.hpp"
#include "support/TextFiles.hpp"
#include "target/Object.hpp"
#include "varnock/errors/Exception.hpp"

namespace persistence {

namespace fs = std::filesystem;

inline constexpr auto publicAccess = ormel::ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS;

using support::make;
using support::newModel;
using support::readText;
using support::TempFolder;
using support::writeText;

// The visitor returns true to go on to the next element. Nested elements count too: a language
// implementation with its data types and their eleven children gives 13.
inline std::size_t elementCount(ormel::Model const& model) {
    std::size_t count = 0;
    model->forEachElement([&count](ormel::ModelElement const&) {
        ++count;
        return true;
    });
    return count;
}

inline ormel::meta::Property propertyOf(ormel::ModelElement const& owner,
                                        std::u16string_view name) {
    return owner->getMetaClassImpl().getProperty(name);
}

inline ormel::ModelElement getRef(ormel::ModelElement const& owner, std::u16string_view name) {
    return owner->get(propertyOf(owner, name), publicAccess).getElement();
}

// The value is wrapped with the type the property declares, not with the class of target.
inline void setRef(ormel::ModelElement const& owner, std::u16string_view name,
                   ormel::ModelElement const& target) {
    auto property = propertyOf(owner, name);
    owner->set(property, ormel::Value::createElement(target, property->getType()), publicAccess);
}

using Argument = resource_core::BaseMsgID::Argument;

using support::failureOf;

// Looks into 8-bit arguments only; one that holds a std::u16string gives false whatever its text.
inline bool holdsText(Argument const& argument, std::string const& part) {
    auto const* text = std::get_if<std::string>(&argument);
    return text != nullptr && text->find(part) != std::string::npos;
}

}  // namespace persistence
