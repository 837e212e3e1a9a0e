#include "repository/results/writeObjectLine.hpp"

#include <algorithm>
#include <iomanip>
#include <locale>
#include <string>

#include "bq/i18n/facet.hpp"

namespace varnock::repository::internal {

void writeObjectLine(std::basic_ostream<char16_t>& stream, foundation::utils::Uuid const& uuid,
                     int indent, int width) {
    // Without a ctype<char16_t> the stream goes bad on the first padded or quoted insertion.
    if (!std::has_facet<std::ctype<char16_t>>(stream.getloc())) {
        stream.imbue(bq::i18n::facet::get_global_std_locale());
    }
    stream << std::u16string(static_cast<std::size_t>(std::max(indent, 0)), u' ');
    stream << std::left << std::setw(width) << uuid.getMetaClass()->getQualifiedName();
    stream << std::quoted(uuid.getId(), u'"', u'\\') << u'\n';
}

}  // namespace varnock::repository::internal
