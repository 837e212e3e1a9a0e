#pragma once

#include "varnock/repository/AddOptions.hpp"
#include "varnock/repository/DataSource.hpp"
#include "varnock/repository/RemoveOptions.hpp"

namespace support {

// Options for an add into source that writes no report.
inline varnock::repository::AddOptions quietTo(varnock::repository::DataSource source) {
    varnock::repository::AddOptions options;
    options.DataSource = source;
    options.SuppressOutput = true;
    return options;
}

// Options for a remove that writes no report.
inline varnock::repository::RemoveOptions quietRemove() {
    varnock::repository::RemoveOptions options;
    options.SuppressOutput = true;
    return options;
}

}  // namespace support
