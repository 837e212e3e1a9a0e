#pragma once

#include <cstdint>

namespace varnock::repository {

// The kind of an export job; a host-language function file is the only one.
enum class FileExportType : std::int32_t {
    Zorbel = 1,
};

}  // namespace varnock::repository
