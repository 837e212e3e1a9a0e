#pragma once

#include <string>
#include <string_view>

namespace bq::i18n {

// UTF-8 <-> UTF-16. Ill-formed input is replaced by U+FFFD, never rejected.
std::string to_string(std::u16string_view text);
std::u16string to_ustring(std::string_view utf8);

// Full Unicode lower-casing (root locale).
std::u16string to_lower(std::u16string_view text);

namespace detail {

enum class CompareMode { normalized_case_sensitive, normalized_case_insensitive, case_insensitive };
inline constexpr CompareMode normalized_case_sensitive = CompareMode::normalized_case_sensitive;
inline constexpr CompareMode normalized_case_insensitive = CompareMode::normalized_case_insensitive;

// Compares after canonical (NFC) normalisation, optionally with full case
// folding. Returns <0, 0 or >0 in code point order of the normalised forms.
// case_insensitive folds case only: the texts are compared whole, as given,
// without normalising them.
int compare(std::u16string_view a, std::u16string_view b, CompareMode mode);

}  // namespace detail

inline constexpr detail::CompareMode case_insensitive = detail::CompareMode::case_insensitive;

// Canonical caseless key, NFD(fold(NFD(text))): two texts compare equal under
// normalized_case_insensitive exactly when their keys are equal, so it can
// key hashed lookups.
std::u16string fold_key(std::u16string_view text);

}  // namespace bq::i18n
