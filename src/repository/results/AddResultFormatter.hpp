#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "repository/any_of_base.hpp"
#include "repository/results/AddResult.hpp"
#include "repository/results/Log.hpp"
#include "varnock/foundation/utils/Uuid.hpp"

namespace varnock::repository::internal {

// The console report of one add: the objects grouped by outcome under a header, one aligned line
// per object. On a console that renders markup the objects not added collapse into one link.
class AddResultFormatter : public Log::IFormatter<utilities::any_of_base<AddResult>> {
public:
    // Groups, in print order.
    enum class AddType : int {
        AddedToUserInstall = 0,
        AddedToSession = 1,
        NotAdded = 2,
    };

    std::u16string format(std::vector<utilities::any_of_base<AddResult>> const& results) override;

    static void writeObjectLine(std::basic_stringstream<char16_t>& stream,
                                foundation::utils::Uuid const& uuid, int indent, int width);
};

}  // namespace varnock::repository::internal
