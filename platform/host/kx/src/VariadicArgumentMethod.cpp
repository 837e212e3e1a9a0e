/*
 * Declares a host method's signature and converts its trailing inputs. The constructor counts the
 * fixed input types, and extractArguments uses that count to find where the name-value inputs
 * begin.
 */
#include "varnock/utilities/kx/VariadicArgumentMethod.hpp"

#include "kelvo/Interned.hpp"
#include "varnock/utilities/kx/KELVOTypeDispatch.hpp"

namespace varnock::utilities::kx {

VariadicArgumentMethod::VariadicArgumentMethod(kelvo::KvsClass* cls, std::string name,
                                               std::vector<std::string> const& inputTypes,
                                               std::vector<std::string> const& outputTypes)
    : name_(std::move(name)),
      signature_(kelvo::KvsMethodSignature::createMethodSignature()),
      fixedInputs_(inputTypes.size()) {
    signature_->addInputType(kelvo::internal::makeInterned(cls->getName()));
    for (std::string const& type : inputTypes) {
        signature_->addInputType(kelvo::internal::makeInterned(type));
    }
    // Only the first output type is declared; with none the output is "void".
    signature_->setOutputType(kelvo::internal::makeInterned(
        outputTypes.empty() ? std::string("void") : outputTypes.front()));
    signature_->setVariadic(true);
}

VariadicArgumentMethod::~VariadicArgumentMethod() {
    signature_->release();
}

void VariadicArgumentMethod::extractArguments(std::vector<types::Variant>& arguments, int nrhs,
                                              kelvo::KvsValue const* in) const {
    KELVOTypeDispatch const convert;
    // Input 0 is self, hence the + 1: with 2 fixed inputs and nrhs 5, in[3] and in[4] are
    // converted. With nrhs 3 or less nothing is appended, and what arguments already held stays.
    for (int i = static_cast<int>(fixedInputs_) + 1; i < nrhs; ++i) {
        arguments.push_back(convert(in[i].array));
    }
}

}  // namespace varnock::utilities::kx
