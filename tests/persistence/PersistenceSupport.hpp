#pragma once

// Files, models and failure inspection shared by the reader and writer tests.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <boost/uuid/nil_generator.hpp>

#include "errors/Exception.hpp"
#include "ormel/DefaultWorkQueueFactory.hpp"
#include "ormel/Model.hpp"
#include "ormel/ModelConstellation.hpp"
#include "ormel/Value.hpp"
#include "resource_core/BaseMsgID.hpp"
#include "target/ModelClasses.hpp"
#include "target/Object.hpp"

namespace persistence {

namespace fs = std::filesystem;

inline constexpr auto publicAccess = ormel::ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS;

// A fresh folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "persistence_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no temporary folder");
        }
        root = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    TempFolder(TempFolder const&) = delete;
    TempFolder& operator=(TempFolder const&) = delete;

    std::u16string file(std::u16string const& name) const { return (root / name).u16string(); }

    fs::path root;
};

inline std::string readText(std::u16string const& path) {
    std::ifstream in{fs::path(path), std::ios::binary};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeText(std::u16string const& path, std::string const& text) {
    std::ofstream{fs::path(path), std::ios::binary} << text;
}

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

inline void setRef(ormel::ModelElement const& owner, std::u16string_view name,
                   ormel::ModelElement const& target) {
    auto property = propertyOf(owner, name);
    owner->set(property, ormel::Value::createElement(target, property->getType()), publicAccess);
}

using Argument = resource_core::BaseMsgID::Argument;

// What a file error carries.
struct FileError {
    std::string catalog;
    std::string name;
    std::vector<Argument> arguments;
};

// Runs action, which must fail with a "targetrepository" message.
inline FileError fileErrorOf(std::function<void()> const& action) {
    try {
        action();
    } catch (varnock::repository::IException const& e) {
        auto const& id = e.GetBaseMsgIDObj();
        return {id.catalog(), id.messageName(), id.arguments()};
    }
    throw std::logic_error("the action did not fail with a repository message");
}

inline bool holdsText(Argument const& argument, std::string const& part) {
    auto const* text = std::get_if<std::string>(&argument);
    return text != nullptr && text->find(part) != std::string::npos;
}

}  // namespace persistence
