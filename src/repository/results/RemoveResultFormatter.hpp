#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "repository/results/Log.hpp"
#include "repository/results/RemoveResult.hpp"
#include "varnock/foundation/utils/Uuid.hpp"

namespace varnock::repository::internal {

// The console report of one remove, laid out as the add report. On a console that renders markup
// the objects no layer holds collapse into one link.
class RemoveResultFormatter : public Log::IFormatter<RemoveResult> {
public:
    // Groups, in print order.
    enum class RemoveType : int {
        Removed = 0,
        NotRemovedAssociations = 1,
        NotRemovedRepository = 2,
    };

    std::u16string format(std::vector<RemoveResult> const& results) override;

    static void writeObjectLine(std::basic_stringstream<char16_t>& stream,
                                foundation::utils::Uuid const& uuid, int indent, int width);
};

}  // namespace varnock::repository::internal
