/*
 * Declares a handle that shares a model element, and the implementation behind it, which gives
 * typed access to the board's processors.
 */
#pragma once

#include "ormel/TypedReferenceCollection.hpp"
#include "target/Processor.hpp"
#include "target/physical/Component.hpp"

namespace target {

// A board carrying processors.
class Board : public physical::Component {
public:
    class Impl;

    Board() noexcept = default;
    explicit Board(ormel::ModelElement const& element) noexcept : physical::Component(element) {}

    Impl* operator->() const { return &getImpl(); }
    Impl& getImpl() const;

    // "target.Board".
    static ormel::meta::Class metaClass();
};

class Board::Impl : public physical::Component::Impl {
public:
    ormel::TypedReferenceCollection<Processor> getProcessors() const;
    ormel::TypedReferenceCollection<Processor> getProcessorsMutable();

    Processor getMainProcessor() const;
    void setMainProcessor(Processor const& processor);
};

// Defined after Impl, which the handle only forward-declares. The cast happens on each access, not
// when the handle is constructed.
inline Board::Impl& Board::getImpl() const {
    return implAs<Impl>();
}

}  // namespace target
