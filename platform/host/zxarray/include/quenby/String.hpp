#pragma once

#include <string>

struct zxArray_tag;

namespace Quenby::String {

// True for one text: a char array with one row (the empty char array included) or a 1 x 1 string
// array. The flags are the host's; these are the only ones used here.
bool isScalarText(zxArray_tag const* array, bool allowCellOfText, bool allowStringScalar);

// The text of one text value. A value that is not one text raises the host's "zorbel:Array"
// NotScalarText error.
bool getScalarText(zxArray_tag const* array, std::u16string& text, bool allowCellOfText);

}  // namespace Quenby::String
