#pragma once

#include "kelvo/KvsMethodSignature.hpp"
#include "kelvo/KvsValue.hpp"

namespace varnock::utilities::kx {

// The native object behind one host package function.
class IFunctionWrapper {
public:
    virtual ~IFunctionWrapper() = default;
    // Declares the function's inputs and output.
    virtual void defineSignature(kelvo::KvsMethodSignature* signature) = 0;
    virtual void invoke(int& nlhs, kelvo::KvsValue* out, int nrhs,
                        kelvo::KvsValue const* in) const = 0;
};

}  // namespace varnock::utilities::kx
