#pragma once

#include <locale>

namespace bq::i18n::facet {

// A std::locale that carries std::ctype<char16_t> and std::numpunct<char16_t>,
// so that std::basic_ostream<char16_t> can pad fields and quote strings.
std::locale const& get_global_std_locale();

}  // namespace bq::i18n::facet
