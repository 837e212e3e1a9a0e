#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kelvo/KvsClass.hpp"
#include "kelvo/KvsInfo.hpp"
#include "kelvo/KvsMethodSignature.hpp"
#include "varnock/utilities/types/Variant.hpp"

namespace varnock::utilities::kx {

// A host method whose fixed inputs are followed by any number of name-value inputs.
class VariadicArgumentMethod : public kelvo::KvsMethodInfo {
public:
    VariadicArgumentMethod(kelvo::KvsClass* cls, std::string name,
                           std::vector<std::string> const& inputTypes,
                           std::vector<std::string> const& outputTypes);
    ~VariadicArgumentMethod() override;

    char const* getName() const override { return name_.c_str(); }
    char const* getDescription() const override { return ""; }
    kelvo::KvsMethodSignature* getMethodSignature() const override { return signature_; }

protected:
    // The name-value inputs, those after self and the fixed inputs, each converted as it is.
    void extractArguments(std::vector<types::Variant>& arguments, int nrhs,
                          kelvo::KvsValue const* in) const;

private:
    std::string name_;
    kelvo::KvsMethodSignature* signature_;
    std::size_t fixedInputs_;
};

}  // namespace varnock::utilities::kx
