#pragma once

// The XML format shared by the reader and the writer:
//
//   <ormel-model version="1">
//     <element class="pkg.Class" id="identity" uuid="element identifier">
//       <attribute name="P" value="text"/>           single primitive or enum
//       <attribute name="P"/>                         ... unset
//       <attribute name="Ps"><item value="text"/>...</attribute>   many-valued
//       <contains name="C"><element .../>...</contains>            composite
//       <refers name="R"><target class="pkg.Class" id=".." uuid=".."/>...</refers>
//       <contains name="C"/>, <refers name="R"/>     single-valued, unset
//     </element>
//   </ormel-model>
//
// id and uuid are each optional. Texts are UTF-8; in value texts, "\" is
// written "\\" and code units that XML cannot carry or would normalise
// (controls, unpaired surrogates, U+FFFE, U+FFFF) as "\uXXXX".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ormel/Value.hpp"
#include "ormel/meta/Type.hpp"

// Private to this library: not exported from its shared object.
#pragma GCC visibility push(hidden)

namespace ormel::io::format {

inline constexpr char rootTag[] = "ormel-model";
inline constexpr char versionAttribute[] = "version";
inline constexpr char version[] = "1";
inline constexpr char elementTag[] = "element";
inline constexpr char classAttribute[] = "class";
inline constexpr char idAttribute[] = "id";
inline constexpr char uuidAttribute[] = "uuid";
inline constexpr char attributeTag[] = "attribute";
inline constexpr char containsTag[] = "contains";
inline constexpr char refersTag[] = "refers";
inline constexpr char nameAttribute[] = "name";
inline constexpr char valueAttribute[] = "value";
inline constexpr char itemTag[] = "item";
inline constexpr char targetTag[] = "target";

// Any UTF-16 text (a value, a name, an identity), escaped as above, and
// back; nullopt for ill-formed UTF-8 or a broken escape.
std::string encodeText(std::u16string_view text);
std::optional<std::u16string> decodeText(std::string_view utf8);

// Whether values of type go in attribute tags (primitives and enumerations).
bool isValueType(meta::Type const& type) noexcept;

// The text of a single value with datum of a primitive or enumeration type.
// Enumeration values are written by literal name, or as a number when no
// literal has them; reals in their shortest exact form, or NaN, INF, -INF.
std::string valueText(Value const& value);

// The single value of type that text stands for; nullopt for a text that is
// not one.
std::optional<Value> parseValue(meta::Type const& type, std::string_view text);
// A plain sequence of type from item texts; nullopt when one is not a value.
std::optional<Value> parseSequence(meta::Type const& type,
                                   std::vector<std::string_view> const& texts);

}  // namespace ormel::io::format

#pragma GCC visibility pop
