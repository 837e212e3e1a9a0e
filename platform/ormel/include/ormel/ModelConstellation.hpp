#pragma once

namespace ormel {

// The set of models a new model may refer to. The stand-in keeps every model
// on its own, so a constellation carries nothing.
struct ModelConstellation {};

}  // namespace ormel
