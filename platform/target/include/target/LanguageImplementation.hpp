#pragma once

#include <string>

#include "ormel/PrimitiveSequence.hpp"
#include "target/DataTypes.hpp"
#include "target/Endianess.hpp"
#include "target/Object.hpp"
#include "target/numerical/IntegerRounding.hpp"

namespace target {

// The sizes and behaviours of the data types a compiler uses for one processor.
class LanguageImplementation : public Object {
public:
    class Impl;

    LanguageImplementation() noexcept = default;
    explicit LanguageImplementation(ormel::ModelElement const& element) noexcept
        : Object(element) {}

    Impl* operator->() const { return &getImpl(); }
    Impl& getImpl() const;

    // "target.LanguageImplementation".
    static ormel::meta::Class metaClass();
};

class LanguageImplementation::Impl : public Object::Impl {
public:
    // The contained data types; made by the initialiser, empty on a raw element.
    DataTypes getDataTypes() const;

    ormel::PrimitiveSequence<std::u16string> const& getEnabledParams() const;
    ormel::PrimitiveSequence<std::u16string>& getEnabledParamsMutable();

    int getWordSize() const;
    void setWordSize(int bits);
    int getAtomicIntegerSize() const;
    void setAtomicIntegerSize(int bits);
    int getAtomicFloatSize() const;
    void setAtomicFloatSize(int bits);

    Endianess getEndianess() const;
    void setEndianess(Endianess endianess);

    numerical::IntegerRounding getIntegerDivisionRounding() const;
    void setIntegerDivisionRounding(numerical::IntegerRounding rounding);

    bool getArithmeticSignedIntegerRightShift() const;
    void setArithmeticSignedIntegerRightShift(bool arithmetic);

    // The declared defaults, then the data types with theirs.
    void initialize() override;
};

inline LanguageImplementation::Impl& LanguageImplementation::getImpl() const {
    return implAs<Impl>();
}

}  // namespace target
