/*
 * Turns a host array into a property value by switching on its class and handing it to a helper
 * for numbers, char rows or objects, or by collecting texts in place. Numbers and texts are copied
 * out, so those results do not depend on the array afterwards. A null array or an unlisted class
 * gives an empty Variant, not an exception.
 */
#include "varnock/utilities/kx/KELVOTypeDispatch.hpp"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bq/numeric/IntegerFromDouble.hpp"
#include "kelvo/Interned.hpp"
#include "kelvo/ObjectArrays.hpp"
#include "ormel/meta/Class.hpp"
#include "zx/Array.hpp"

namespace varnock::utilities::kx {

namespace {

// Stored is the element's layout in the array, Element its type in the list. They differ for
// logicals (a byte becomes a bool) and for single (float becomes double).
template <class Stored, class Element = Stored>
types::Variant numbers(zxArray_tag const* value) {
    std::size_t const count = zxGetNumberOfElements(value);
    std::vector<Element> items;
    items.reserve(count);
    auto const* data = static_cast<unsigned char const*>(zxGetData(value));
    for (std::size_t i = 0; i < count; ++i) {
        Stored item;
        // Copying bytes needs neither alignment nor a typed pointer. With int16 data, element 3 is
        // read from byte 6.
        std::memcpy(&item, data + i * sizeof(Stored), sizeof(Stored));
        items.push_back(static_cast<Element>(item));
    }
    return items;
}

std::vector<std::u16string> rows(zxArray_tag const* value) {
    std::size_t const m = zxGetM(value);
    std::size_t const n = zxGetN(value);
    std::u16string const chars = zxGetChars(value);
    std::vector<std::u16string> texts;
    // An array without rows also comes here and gives one text, not an empty list.
    if (m <= 1) {
        texts.push_back(chars);
        return texts;
    }
    for (std::size_t r = 0; r < m; ++r) {
        std::u16string row;
        for (std::size_t c = 0; c < n; ++c) {
            // Chars lie column by column, so a row is gathered in steps of m. For a 2 x 3 array
            // stored as "adbecf", row 0 takes indexes 0, 2, 4 ("abc") and row 1 takes 1, 3, 5
            // ("def").
            row.push_back(chars[c * m + r]);
        }
        texts.push_back(row);
    }
    return texts;
}

// The callback that objects() hands to acquireBoundObject. The cast from void* is unchecked, so it
// must be used only with the ModelElement class name.
void takeReference(void* native) {
    static_cast<::ormel::ModelElementImpl*>(native)->addReference();
}

types::Variant objects(zxArray_tag const* value) {
    // An underlying array marks an enumeration: a scalar value of 2 becomes the list {2}, and one
    // that does not convert to int gives an empty Variant.
    if (zxArray_tag const* underlying = omGetUnderlyingArray(value)) {
        auto const number = bq::numeric::integerFromDouble<int>(zxGetScalarValue(underlying));
        return number ? types::Variant(std::vector<int>{*number}) : types::Variant();
    }
    auto const modelElement =
        kelvo::internal::makeInterned(::ormel::ModelElement::metaClass()->getNarrowName());
    std::vector<::ormel::ModelElement> elements;
    std::size_t const count = zxGetNumberOfElements(value);
    for (std::size_t i = 0; i < count; ++i) {
        kelvo::KvsInterfacePtr const element = omGetArrayElement(value, i);
        void* native =
            element ? element->acquireBoundObject(modelElement, &takeReference) : nullptr;
        // A null element is appended too, so entry i of the result matches element i of the array.
        elements.emplace_back(static_cast<::ormel::ModelElementImpl*>(native), false);
    }
    return elements;
}

}  // namespace

types::Variant KELVOTypeDispatch::operator()(zxArray_tag const* value) const {
    if (value == nullptr) {
        return {};
    }
    switch (zxGetClassID(value)) {
        case zxLOGICAL_CLASS:
            return numbers<unsigned char, bool>(value);
        case zxINT8_CLASS:
            return numbers<signed char>(value);
        case zxINT16_CLASS:
            return numbers<short>(value);
        case zxINT32_CLASS:
            return numbers<int>(value);
        case zxINT64_CLASS:
            return numbers<long>(value);
        case zxUINT8_CLASS:
            return numbers<unsigned char>(value);
        case zxUINT16_CLASS:
            return numbers<unsigned short>(value);
        case zxUINT32_CLASS:
            return numbers<unsigned int>(value);
        case zxUINT64_CLASS:
            return numbers<unsigned long>(value);
        case zxDOUBLE_CLASS:
            return numbers<double>(value);
        case zxSINGLE_CLASS:
            return numbers<float, double>(value);
        case zxCHAR_CLASS:
            return rows(value);
        case zxSTRING_CLASS: {
            std::vector<std::u16string> texts;
            for (std::size_t i = 0; i < zxGetNumberOfElements(value); ++i) {
                texts.push_back(zxGetStringElement(value, i));
            }
            return texts;
        }
        case zxCELL_CLASS: {
            std::vector<std::u16string> texts;
            for (std::size_t i = 0; i < zxGetNumberOfElements(value); ++i) {
                zxArray_tag const* cell = zxGetCell(value, i);
                // One unsuitable cell discards the texts already collected: {'a', 5} gives an
                // empty Variant, not {'a'}. A cell array without elements passes and gives an
                // empty list.
                if (cell == nullptr || zxGetClassID(cell) != zxCHAR_CLASS || zxGetM(cell) > 1) {
                    return {};
                }
                texts.push_back(zxGetChars(cell));
            }
            return texts;
        }
        case zxOBJECT_CLASS:
            return objects(value);
        default:
            return {};
    }
}

}  // namespace varnock::utilities::kx
