/*
 * Each overload checks the options before it formats, so suppressed output costs no rendering.
 * Otherwise a formatter local to the call builds the complete text and a single write hands it
 * over; nothing is kept between calls.
 */
#include "repository/results/writeReport.hpp"

#include "repository/results/AddResultFormatter.hpp"
#include "repository/results/RemoveResultFormatter.hpp"
#include "services/io/uout.hpp"

namespace varnock::repository::internal {

void writeReport(std::vector<utilities::any_of_base<AddResult>> const& results,
                 AddOptions const& options) {
    if (options.SuppressOutput) {
        return;
    }
    AddResultFormatter formatter;
    services::io::uout.write(formatter.format(results));
}

void writeReport(std::vector<RemoveResult> const& results, RemoveOptions const& options) {
    if (options.SuppressOutput) {
        return;
    }
    RemoveResultFormatter formatter;
    services::io::uout.write(formatter.format(results));
}

}  // namespace varnock::repository::internal
