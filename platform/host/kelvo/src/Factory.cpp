#include "kelvo/Errors.hpp"
#include "kelvo/factory/Marshaler.hpp"
#include "kelvo/factory/Members.hpp"
#include "kelvo/factory/Strings.hpp"
#include "quenby/String.hpp"
#include "zx/Array.hpp"
#include "zx/Matrix.hpp"

namespace kelvo::factory {

std::u16string extractString(zxArray_tag const* array) {
    std::u16string text;
    Quenby::String::getScalarText(array, text, false);
    return text;
}

bool isStringVector(zxArray_tag const* array) {
    return array != nullptr && zxGetClassID(array) == zxSTRING_CLASS;
}

std::vector<std::u16string> extractFromStringVector(zxArray_tag const* array) {
    std::vector<std::u16string> texts;
    for (std::size_t i = 0; i < zxGetNumberOfElements(array); ++i) {
        texts.push_back(zxGetStringElement(array, i));
    }
    return texts;
}

void errorMustBeCellArray() {
    raiseHostError<Invoke::MustBeCellArray>();
}

void errorMustBeString(std::size_t index) {
    raiseHostError<Invoke::MustBeString>(static_cast<long>(index));
}

void detail::initStringDataTypes() {}

void Marshaler<UnicodeStringPolicy>::ToM(std::u16string const& text, KvsValue& out) {
    out.array = zxCreateString_UTF16(text.c_str());
}

void Marshaler<StringCollectionPolicy>::ToM(std::vector<std::u16string> const& texts,
                                            KvsValue& out) {
    matrix::unique_array cell(zxCreateCellMatrix(texts.size(), 1));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        zxSetCell(cell.get(), i, zxCreateString_UTF16(texts[i].c_str()));
    }
    out.array = cell.release();
}

std::vector<std::u16string> Marshaler<StringCollectionPolicy>::readTexts(zxArray_tag const* array) {
    if (array == nullptr) {
        return {};
    }
    if (isStringVector(array)) {
        return extractFromStringVector(array);
    }
    if (zxGetClassID(array) != zxCELL_CLASS) {
        errorMustBeCellArray();
    }
    std::vector<std::u16string> texts;
    std::size_t const count = zxGetNumberOfElements(array);
    texts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        zxArray_tag const* cell = zxGetCell(array, i);
        // A cell that gives no text would shift every later text out of its pairing.
        if (cell == nullptr || zxGetClassID(cell) != zxCHAR_CLASS || zxGetM(cell) > 1) {
            errorMustBeString(i);
        }
        // Every character, nulls included: a text cut at a null would name another object.
        texts.push_back(zxGetChars(cell));
    }
    return texts;
}

KelvoMethod::KelvoMethod(std::string name, MethodAttributes attributes, std::string description)
    : name_(std::move(name)), description_(std::move(description)), attributes_(attributes) {}

KelvoMethod::~KelvoMethod() {
    if (signature_ != nullptr) {
        signature_->release();
    }
}

void KelvoMethod::setSignature(KvsMethodSignature* signature) {
    if (signature_ != nullptr) {
        signature_->release();
    }
    signature_ = signature;
}

namespace impl {

KvsMethodSignature* Invoker::createSignature(std::string const& /*description*/, char const* output,
                                             char const* self,
                                             std::vector<char const*> const& inputs) {
    KvsMethodSignature* signature = KvsMethodSignature::createMethodSignature();
    signature->setOutputType(internal::makeInterned(output));
    if (self != nullptr) {
        signature->addInputType(internal::makeInterned(self));
    }
    for (char const* input : inputs) {
        signature->addInputType(internal::makeInterned(input));
    }
    return signature;
}

KvsValue PropertyValueTraits<std::u16string>::toHost(std::u16string const& value) {
    KvsValue slot;
    slot.array = zxCreateString_UTF16(value.c_str());
    return slot;
}

void PropertyValueTraits<std::u16string>::release(KvsValue& slot) {
    zxDestroyArray(slot.array);
    slot.array = nullptr;
}

}  // namespace impl

}  // namespace kelvo::factory
