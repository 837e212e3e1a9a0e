#pragma once

#include <string>

#include "bq/i18n/QzLocale.hpp"
#include "resource_core/BaseMsgID.hpp"

namespace bq::i18n {

// Renders message identifiers to text. Arguments replace {0}, {1}, ... in the
// catalog text; an identifier without a text renders as
// "catalog:name(arg0, arg1, ...)" so it stays readable.
class MessageCatalog {
public:
    static std::u16string get_message(resource_core::BaseMsgID const& id, QzLocale const& locale);

    // Whether the catalog has a text for catalog and name.
    static bool has_message(std::string const& catalog, std::string const& name);
};

}  // namespace bq::i18n
