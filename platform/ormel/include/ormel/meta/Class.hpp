#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <boost/uuid/uuid.hpp>

#include "ormel/meta/Property.hpp"
#include "ormel/meta/StructuredType.hpp"

namespace ormel {
class Model;
}

namespace ormel::meta {

class ClassImpl;
struct ClassDefinition;
struct PropertyDefinition;

// The handle of a meta class. A class is an element too: converting it to a
// ModelElement and back keeps its identity.
class Class : public StructuredType {
public:
    using Impl = ClassImpl;

    Class() noexcept = default;
    explicit Class(ClassImpl* impl, bool addReference = true) noexcept;
    // Raises an internal failure when the element is not a class.
    explicit Class(ModelElement const& element);

    ClassImpl* get() const noexcept;
    ClassImpl* operator->() const { return &getImpl(); }
    ClassImpl& getImpl() const;

    // The class when the type is one (enumerations included), else empty.
    static Class narrow(Type const& type) noexcept;

    // Defines a class and registers it under its qualified name. Classes are
    // defined once per process, before their first instance; properties are
    // added with ClassImpl::addProperty before the class is first used.
    static Class create(ClassDefinition const& definition);

    // The meta class of classes: "ormel.meta.Class".
    static Class metaClass();
};

class ClassImpl : public StructuredTypeImpl {
public:
    ~ClassImpl() override;

    bool isAbstract() const noexcept { return abstract_; }
    bool isHidden() const noexcept { return hidden_; }
    std::vector<Class> const& getSuperclasses() const noexcept { return superclasses_; }

    // The same class or a subclass of other.
    bool conformsTo(Type const& other) const override;
    bool conformsTo(ClassImpl const& other) const noexcept;

    // Creates one raw element (no initializer) in the model. A nil id makes
    // a fresh one. Abstract classes and enumerations cannot be instantiated.
    ModelElement instantiate(Model const& model, boost::uuids::uuid const& id) const;

    // Declares a property. Only while the class is being defined.
    Property addProperty(PropertyDefinition const& definition);

    // Every property, inherited ones included: from the most general class to
    // this one, and within each class by name.
    std::vector<Property> const& getAllAttributes() const;
    // The property of that name, inherited ones included, matched exactly.
    // Raises an internal invalid_argument when there is none.
    Property getProperty(std::u16string_view name) const;
    // The same, empty when there is none.
    Property findProperty(std::u16string_view name) const;
    PropertyImpl const* findPropertyImpl(std::u16string_view name) const;

protected:
    ClassImpl(std::u16string qualifiedName, TypeCategory category);

private:
    friend struct ormel::detail::ElementAccess;
    friend class Class;
    struct Layout;

    Layout const& layout() const;

    bool abstract_ = false;
    bool hidden_ = false;
    std::vector<Class> superclasses_;
    std::vector<ClassImpl const*> ancestors_;
    std::function<std::unique_ptr<ModelElementImpl>()> factory_;
    mutable std::once_flag sealOnce_;
    mutable std::atomic<bool> sealed_{false};
    mutable std::unique_ptr<Layout> layout_;
};

inline Class::Class(ClassImpl* impl, bool addReference) noexcept
    : StructuredType(impl, addReference) {}

inline ClassImpl* Class::get() const noexcept {
    return static_cast<ClassImpl*>(ModelElement::get());
}

inline ClassImpl& Class::getImpl() const {
    return static_cast<ClassImpl&>(ModelElement::getImpl());
}

}  // namespace ormel::meta
