#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bq/i18n/MessageCatalog.hpp"
#include "bq/i18n/facet.hpp"
#include "repository/results/createObjectListHyperlink.hpp"
#include "repository/results/writeObjectLine.hpp"
#include "resource_core/BaseMsgID.hpp"
#include "services/io/uout.hpp"
#include "varnock/foundation/utils/Uuid.hpp"

// The layout shared by the add and the remove report; only the grouping and the texts differ.
namespace varnock::repository::internal::report {

inline constexpr int SectionIndent = 4;
inline constexpr int ObjectIndent = 2 * SectionIndent;
// The group whose objects collapse into a link on a console that renders markup.
inline constexpr int LinkGroup = 2;

inline std::u16string render(resource_core::BaseMsgID const& message) {
    return bq::i18n::MessageCatalog::get_message(message, bq::i18n::QzLocale::global());
}

// The column width after one more object: wide enough for the section indent and its class name.
inline int widen(int width, foundation::utils::Uuid const& uuid) {
    int const name = static_cast<int>(uuid.getMetaClass()->getQualifiedName().size());
    return std::max(width, SectionIndent + name);
}

struct Texts {
    std::vector<resource_core::BaseMsgID> sections;  // indexed by group kind
    std::function<resource_core::BaseMsgID(std::u16string const& link)> link;
    resource_core::BaseMsgID header;
    resource_core::BaseMsgID boldHeader;
    resource_core::BaseMsgID noResults;
};

template <class Kind>
std::u16string layOut(std::map<Kind, std::set<foundation::utils::Uuid>> const& groups, int width,
                      Texts const& texts) {
    std::basic_ostringstream<char16_t> body;
    body.imbue(bq::i18n::facet::get_global_std_locale());
    for (auto const& [kind, uuids] : groups) {
        int const group = static_cast<int>(kind);
        body << u'\n' << std::u16string(SectionIndent, u' ');
        if (group == LinkGroup && utPrintfIsHot()) {
            std::vector<foundation::utils::Uuid> const listed(uuids.begin(), uuids.end());
            body << render(texts.link(createObjectListHyperlink(listed, ObjectIndent, width)));
            continue;
        }
        body << render(texts.sections.at(static_cast<std::size_t>(group)));
        for (auto const& uuid : uuids) {
            writeObjectLine(body, uuid, ObjectIndent, width);
        }
    }
    if (body.tellp() == 0) {
        return render(texts.noResults);
    }
    std::basic_ostringstream<char16_t> report;
    report.imbue(bq::i18n::facet::get_global_std_locale());
    report << render(utPrintfIsHot() ? texts.boldHeader : texts.header) << body.str() << u'\n';
    return report.str();
}

}  // namespace varnock::repository::internal::report
