#pragma once

#include "ormel/Model.hpp"
#include "ormel/io/SerializationOutput.hpp"

namespace ormel::io {

// A writer of whole models.
class Serializer {
public:
    virtual ~Serializer();

    // Writes model to output and flushes it. The model is only read.
    virtual void serialize(Model const& model, SerializationOutput& output) = 0;

protected:
    Serializer() = default;
    Serializer(Serializer const&) = default;
    Serializer& operator=(Serializer const&) = default;
};

}  // namespace ormel::io
