#include "repository/results/createObjectListHyperlink.hpp"

#include <algorithm>
#include <sstream>
#include <string>

#include "bq/i18n/MessageCatalog.hpp"
#include "bq/i18n/String.hpp"
#include "bq/i18n/facet.hpp"
#include "repository/results/ReportMessages.hpp"

namespace varnock::repository::internal {

namespace {

// Object text as a literal inside the single-quoted format string of fprintf, itself inside the
// double-quoted href: a quote doubled ends no string, backslash and percent doubled are no escape
// or conversion of fprintf, and markup characters as character references end no attribute, start
// no reference and open no tag.
std::u16string literal(std::u16string const& text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t const c : text) {
        switch (c) {
            case u'\'':
                out += u"''";
                break;
            case u'\\':
                out += u"\\\\";
                break;
            case u'%':
                out += u"%%";
                break;
            case u'"':
                out += u"&quot;";
                break;
            case u'&':
                out += u"&amp;";
                break;
            case u'<':
                out += u"&lt;";
                break;
            case u'>':
                out += u"&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::u16string render(resource_core::BaseMsgID const& message) {
    return bq::i18n::MessageCatalog::get_message(message, bq::i18n::QzLocale::global());
}

}  // namespace

std::u16string createObjectListHyperlink(std::vector<foundation::utils::Uuid> const& uuids,
                                         int indent, int width) {
    std::basic_ostringstream<char16_t> listing;
    listing.imbue(bq::i18n::facet::get_global_std_locale());
    for (auto const& uuid : uuids) {
        std::u16string const& name = uuid.getMetaClass()->getQualifiedName();
        // Padded by the printed length of the name, which escaping does not change.
        std::size_t const padding = static_cast<std::size_t>(std::max(width, 0)) > name.size()
                                        ? static_cast<std::size_t>(width) - name.size()
                                        : 0;
        listing << std::u16string(static_cast<std::size_t>(std::max(indent, 0)), u' ')
                << literal(name) << std::u16string(padding, u' ') << u"''" << literal(uuid.getId())
                << u"''" << u"\\n";
    }

    std::u16string const word = uuids.size() == 1
                                    ? render(targetrepository::Command::ObjectSingular())
                                    : render(targetrepository::Command::ObjectPlural());

    return u"<a href=\"zorbel:fprintf('" + listing.str() + u"')\">" +
           bq::i18n::to_ustring(std::to_string(uuids.size())) + u" " + word + u"</a>";
}

}  // namespace varnock::repository::internal
