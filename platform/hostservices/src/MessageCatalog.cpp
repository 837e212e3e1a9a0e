/*
 * Renders a message identifier as text. get_message looks its "catalog:name" key up in a table
 * built once from the English entries, then place fills the pattern with the arguments. An
 * identifier without an entry still gives readable text, its key followed by the arguments, so a
 * missing message is not an error.
 */
#include "bq/i18n/MessageCatalog.hpp"

#include <string_view>
#include <unordered_map>

#include "bq/i18n/String.hpp"
#include "Catalog.hpp"

namespace bq::i18n {

QzLocale const& QzLocale::global() {
    static QzLocale const locale("en_US");
    return locale;
}

namespace {

std::u16string argumentText(resource_core::BaseMsgID::Argument const& argument) {
    struct Visitor {
        std::u16string operator()(long value) const { return to_ustring(std::to_string(value)); }
        std::u16string operator()(std::string const& text) const { return to_ustring(text); }
        std::u16string operator()(std::u16string const& text) const { return text; }
    };
    return std::visit(Visitor{}, argument);
}

using Table = std::unordered_map<std::string, std::u16string_view>;

Table const& table() {
    static Table const entries = [] {
        Table t;
        for (auto const& entry : detail::englishCatalog()) {
            t.emplace(std::string(entry.catalog) + ":" + std::string(entry.name), entry.text);
        }
        return t;
    }();
    return entries;
}

// Replaces {N} with argument N; a placeholder without an argument is kept.
std::u16string place(std::u16string_view pattern,
                     std::vector<resource_core::BaseMsgID::Argument> const& arguments) {
    std::u16string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'{') {
            std::size_t j = i + 1;
            std::size_t index = 0;
            while (j < pattern.size() && pattern[j] >= u'0' && pattern[j] <= u'9') {
                index = index * 10 + static_cast<std::size_t>(pattern[j] - u'0');
                ++j;
            }
            // Needs at least one digit, a closing brace and an existing argument: "{}", "{x}" and,
            // with two arguments, "{2}" fall through and are copied as text.
            if (j > i + 1 && j < pattern.size() && pattern[j] == u'}' &&
                index < arguments.size()) {
                out += argumentText(arguments[index]);
                // Leaves i on the closing brace, which the loop then steps past. Only the pattern
                // is scanned, so an argument that itself holds "{1}" is not expanded in turn.
                i = j;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

}  // namespace

std::u16string MessageCatalog::get_message(resource_core::BaseMsgID const& id,
                                           QzLocale const& /*locale*/) {
    auto const& entries = table();
    auto const found = entries.find(id.catalog() + ":" + id.messageName());
    if (found != entries.end()) {
        return place(found->second, id.arguments());
    }
    // For catalog "a", name "b" and the arguments 1 and "x" this gives "a:b(1, x)"; without
    // arguments the parentheses stay empty.
    std::u16string out = to_ustring(id.catalog()) + u":" + to_ustring(id.messageName()) + u"(";
    bool first = true;
    for (auto const& argument : id.arguments()) {
        if (!first) out += u", ";
        first = false;
        out += argumentText(argument);
    }
    out += u")";
    return out;
}

bool MessageCatalog::has_message(std::string const& catalog, std::string const& name) {
    return table().count(catalog + ":" + name) != 0;
}

}  // namespace bq::i18n
