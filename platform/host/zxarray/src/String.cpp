#include "quenby/String.hpp"

#include <exception>

#include "foundation/core/except/Exception.hpp"
#include "zx/Array.hpp"
#include "zx/ArrayErrors.hpp"

namespace Quenby::String {

bool isScalarText(zxArray_tag const* array, bool /*allowCellOfText*/, bool /*allowStringScalar*/) {
    if (array == nullptr) {
        return false;
    }
    switch (zxGetClassID(array)) {
        case zxCHAR_CLASS:
            return zxGetM(array) <= 1 || zxIsEmpty(array);
        case zxSTRING_CLASS:
            return zxGetNumberOfElements(array) == 1;
        default:
            return false;
    }
}

bool getScalarText(zxArray_tag const* array, std::u16string& text, bool /*allowCellOfText*/) {
    if (!isScalarText(array, false, true)) {
        throw foundation::core::except::Exception<zorbel::Array::NotScalarText>({});
    }
    text = zxGetClassID(array) == zxSTRING_CLASS ? zxGetStringElement(array, 0) : zxGetChars(array);
    return true;
}

}  // namespace Quenby::String
