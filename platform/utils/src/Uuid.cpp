/*
 * Gives target objects a value identity from class and identifier, with equality and ordering that
 * agree, plus a hash for element handles.
 */
#include "varnock/foundation/utils/Uuid.hpp"

#include <utility>

#include "ormel/services/hashers/ORMELHasher.hpp"

namespace varnock::foundation::utils {

std::size_t Uuid::TargetHash::operator()(ormel::ModelElement const& element) const noexcept {
    ormel::ModelElementImpl const* impl = element.get();
    return impl == nullptr ? 0 : ormel::services::hashers::ORMELHasher{}(impl->getElementId());
}

Uuid::Uuid(target::Object const& object) : class_(object->getMetaClass()), id_(object->getId()) {}

Uuid::Uuid(ormel::meta::Class cls, std::u16string id)
    : class_(std::move(cls)), id_(std::move(id)) {}

bool operator==(Uuid const& a, Uuid const& b) {
    return a.class_ == b.class_ && a.id_ == b.id_;
}

bool operator<(Uuid const& a, Uuid const& b) {
    if (a.class_ != b.class_) {
        // An empty class handle sorts as an empty name.
        std::u16string const empty;
        std::u16string const& nameA = a.class_ ? a.class_->getQualifiedName() : empty;
        std::u16string const& nameB = b.class_ ? b.class_->getQualifiedName() : empty;
        if (nameA != nameB) {
            return nameA < nameB;
        }
        // Reached for distinct classes of one name; the class address decides only when the
        // identifiers are equal too, so two unequal Uuids never compare as equivalent.
        if (a.id_ == b.id_) {
            return a.class_.get() < b.class_.get();
        }
    }
    return a.id_ < b.id_;
}

}  // namespace varnock::foundation::utils
