#pragma once

#include <cstddef>
#include <vector>

#include "kelvo/Interned.hpp"

namespace kelvo {

// A host method's signature: input types in order (the ones at the end may be optional), one
// output type, and whether further name-value inputs may follow.
class KvsMethodSignature {
public:
    static KvsMethodSignature* createMethodSignature();
    void release();

    void addInputType(internal::InternedId type, bool optional = false);
    void setOutputType(internal::InternedId type);
    void setVariadic(bool variadic);

    std::vector<internal::InternedId> const& getInputTypes() const { return inputs_; }
    internal::InternedId getOutputType() const { return output_; }
    // How many inputs a call must give at least.
    std::size_t getRequiredInputCount() const { return required_; }
    bool isVariadic() const { return variadic_; }

private:
    KvsMethodSignature() = default;
    ~KvsMethodSignature() = default;

    std::vector<internal::InternedId> inputs_;
    std::size_t required_ = 0;
    internal::InternedId output_ = nullptr;
    bool variadic_ = false;
};

}  // namespace kelvo
