#pragma once

#include <string>

#include "ormel/PrimitiveSequence.hpp"
#include "ormel/TypedReferenceCollection.hpp"
#include "target/LanguageImplementation.hpp"
#include "target/compatibility/HardwareImplementationComponent.hpp"

namespace target {

class Processor : public compatibility::HardwareImplementationComponent {
public:
    class Impl;

    Processor() noexcept = default;
    explicit Processor(ormel::ModelElement const& element) noexcept
        : compatibility::HardwareImplementationComponent(element) {}

    Impl* operator->() const { return &getImpl(); }
    Impl& getImpl() const;

    // "target.Processor".
    static ormel::meta::Class metaClass();
};

class Processor::Impl : public compatibility::HardwareImplementationComponent::Impl {
public:
    // The language implementations, in order (referenced, not contained).
    ormel::TypedReferenceCollection<LanguageImplementation> getLanguageImplementations() const;
    ormel::TypedReferenceCollection<LanguageImplementation> getLanguageImplementationsMutable();

    // The other names of the processor, each kept once.
    ormel::PrimitiveSequence<std::u16string> const& getAliasList() const;
    ormel::PrimitiveSequence<std::u16string>& getAliasListMutable();

    // True for a processor of exactly this class that has a language implementation.
    bool hasHardwareImplementation() const;
};

inline Processor::Impl& Processor::getImpl() const {
    return implAs<Impl>();
}

}  // namespace target
