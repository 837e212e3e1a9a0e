#include "repository/results/AddResultFormatter.hpp"

#include <map>
#include <set>

#include "repository/results/ReportLayout.hpp"
#include "repository/results/ReportMessages.hpp"
#include "repository/results/writeObjectLine.hpp"

namespace varnock::repository::internal {

std::u16string AddResultFormatter::format(
    std::vector<utilities::any_of_base<AddResult>> const& results) {
    namespace msg = targetrepository::Command;
    std::map<AddType, std::set<foundation::utils::Uuid>> groups;
    int width = 0;
    for (auto const& holder : results) {
        AddResult const& result = *holder.get();
        foundation::utils::Uuid uuid(result.getObject());
        width = report::widen(width, uuid);
        AddType const kind = !result.isAdded() ? AddType::NotAdded
                             : result.getSource() == DataSource::UserInstall
                                 ? AddType::AddedToUserInstall
                                 : AddType::AddedToSession;
        groups[kind].insert(std::move(uuid));
    }
    report::Texts const texts{
        {msg::ObjectAddedToUserInstallFormatted(), msg::ObjectAddedToSessionFormatted(),
         msg::ObjectNotAddedFormatted()},
        [](std::u16string const& link) { return msg::ObjectNotAddedHyperlink(link); },
        msg::AddResultsHeader(),
        msg::AddResultsHeaderBold(),
        msg::NoAddResultsHeader(),
    };
    return report::layOut(groups, width, texts);
}

void AddResultFormatter::writeObjectLine(std::basic_stringstream<char16_t>& stream,
                                         foundation::utils::Uuid const& uuid, int indent,
                                         int width) {
    internal::writeObjectLine(stream, uuid, indent, width);
}

}  // namespace varnock::repository::internal
