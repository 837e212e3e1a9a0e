/*
 * Sorts remove results into three groups, measures the column for the class names and hands both,
 * with the message texts, to the shared report layout.
 */
#include "repository/results/RemoveResultFormatter.hpp"

#include <map>
#include <set>

#include "repository/results/ReportLayout.hpp"
#include "repository/results/ReportMessages.hpp"
#include "repository/results/writeObjectLine.hpp"

namespace varnock::repository::internal {

std::u16string RemoveResultFormatter::format(std::vector<RemoveResult> const& results) {
    namespace msg = targetrepository::Command;
    // The map iterates by enum value, which gives the print order. The set drops repeats, so an
    // object reported twice with one outcome prints once.
    std::map<RemoveType, std::set<foundation::utils::Uuid>> groups;
    int width = 0;
    for (auto const& result : results) {
        foundation::utils::Uuid uuid = result.getUuid();
        // Must read the Uuid before it is moved into its group below. Class names of 10 and 14
        // code units give widths 14 and then 18.
        width = report::widen(width, uuid);
        RemoveType const kind = result.isRemoved() ? RemoveType::Removed
                                : result.getSource().has_value()
                                    ? RemoveType::NotRemovedAssociations
                                    : RemoveType::NotRemovedRepository;
        groups[kind].insert(std::move(uuid));
    }
    // The section titles must stand in the order of the RemoveType values, since layOut uses the
    // numeric kind as index.
    report::Texts const texts{
        {msg::ObjectRemovedFormatted(), msg::ObjectNotRemovedAssociationsFormatted(),
         msg::ObjectNotRemovedRepositoryFormatted()},
        [](std::u16string const& link) { return msg::ObjectNotRemovedRepositoryHyperlink(link); },
        msg::RemoveResultsHeader(),
        msg::RemoveResultsHeaderBold(),
        msg::NoRemoveResultsHeader(),
    };
    return report::layOut(groups, width, texts);
}

void RemoveResultFormatter::writeObjectLine(std::basic_stringstream<char16_t>& stream,
                                            foundation::utils::Uuid const& uuid, int indent,
                                            int width) {
    internal::writeObjectLine(stream, uuid, indent, width);
}

}  // namespace varnock::repository::internal
