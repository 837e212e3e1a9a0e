#pragma once

#include <span>
#include <string_view>

// Private to this library: not exported from its shared object.
#pragma GCC visibility push(hidden)

namespace bq::i18n::detail {

struct CatalogEntry {
    std::string_view catalog;
    std::string_view name;
    std::u16string_view text;  // {0}, {1}, ... mark the arguments
};

std::span<CatalogEntry const> englishCatalog();

}  // namespace bq::i18n::detail

#pragma GCC visibility pop
