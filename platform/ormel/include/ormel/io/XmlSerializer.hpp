#pragma once

#include "ormel/io/IoError.hpp"
#include "ormel/io/SerializeCustomizer.hpp"
#include "ormel/io/Serializer.hpp"
#include "ormel/io/XmlLimits.hpp"

namespace ormel::io {

// Writes a model as XML that XmlParser reads back: the top-level elements in
// model order, each with its contained children nested inside it, every
// stored property that is neither derived nor read-only (unset and empty ones
// included, so that reading restores them over an initializer's defaults),
// and references as the class and identity (and element identifier, when
// on) of their targets, which may live in any model.
//
// The whole document is built before anything reaches the output, so a model
// the format cannot express (WriteError, IoError.hpp) leaves the output
// untouched. Output failures are WriteErrors too; framework failures pass
// through unchanged. One serializer serves one serialize at a time.
class XmlSerializer : public Serializer {
public:
    static constexpr char const* typeName = "ormel.io.XmlSerializer";

    XmlSerializer() = default;

    SerializeCustomizer& getCustomizer() noexcept { return customizer_; }
    SerializeCustomizer const& getCustomizer() const noexcept { return customizer_; }

    void serialize(Model const& model, SerializationOutput& output) override;

private:
    SerializeCustomizer customizer_;
};

}  // namespace ormel::io
