#pragma once

#include <cstddef>
#include <string>

#include "ormel/ModelElement.hpp"
#include "ormel/meta/Class.hpp"
#include "target/Object.hpp"

namespace varnock::foundation::utils {

// The identity of a target object: its exact class and its identifier, taken by value, so that a
// Uuid outlives the object it was taken from.
class Uuid {
public:
    // Hashes element handles by element identity, consistent with handle equality; 0 for null.
    struct TargetHash {
        std::size_t operator()(ormel::ModelElement const& element) const noexcept;
    };

    explicit Uuid(target::Object const& object);
    Uuid(ormel::meta::Class cls, std::u16string id);

    ormel::meta::Class const& getMetaClass() const noexcept { return class_; }
    std::u16string const& getId() const noexcept { return id_; }

    // The same class (identity) and the same identifier, code unit by code unit.
    friend bool operator==(Uuid const& a, Uuid const& b);
    // By qualified class name, then by identifier, both in code-unit order; classes of the same
    // qualified name are told apart by identity, so the order stays consistent with ==.
    friend bool operator<(Uuid const& a, Uuid const& b);

private:
    ormel::meta::Class class_;
    std::u16string id_;
};

}  // namespace varnock::foundation::utils
