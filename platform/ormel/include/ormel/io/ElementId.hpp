#pragma once

#include <string>
#include <utility>

#include <boost/uuid/nil_generator.hpp>
#include <boost/uuid/uuid.hpp>

namespace ormel::io {

// How a file names one element: the identity text written by the registered
// id property (empty when the element has none) and, when the file carries
// element identifiers, the element identifier (nil otherwise).
class ElementId {
public:
    ElementId() = default;
    explicit ElementId(std::u16string text, boost::uuids::uuid elementId = boost::uuids::nil_uuid())
        : text_(std::move(text)), elementId_(elementId) {}

    std::u16string const& getText() const noexcept { return text_; }
    boost::uuids::uuid const& getElementId() const noexcept { return elementId_; }
    bool hasElementId() const noexcept { return !elementId_.is_nil(); }

private:
    std::u16string text_;
    boost::uuids::uuid elementId_ = boost::uuids::nil_uuid();
};

}  // namespace ormel::io
