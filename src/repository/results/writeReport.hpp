#pragma once

#include <vector>

#include "repository/any_of_base.hpp"
#include "repository/results/AddResult.hpp"
#include "repository/results/RemoveResult.hpp"
#include "varnock/repository/AddOptions.hpp"
#include "varnock/repository/RemoveOptions.hpp"

namespace varnock::repository::internal {

// Formats the results of one add or remove and writes the report to the host console in one
// write, unless the options suppress output. Also for no results: the report then says so.
void writeReport(std::vector<utilities::any_of_base<AddResult>> const& results,
                 AddOptions const& options);
void writeReport(std::vector<RemoveResult> const& results, RemoveOptions const& options);

}  // namespace varnock::repository::internal
