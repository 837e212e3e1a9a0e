#pragma once

#include <cstddef>
#include <cstdint>

namespace ormel::io {

// Limits of the XML format, the same for the reader and the writer, so that
// the reader accepts whatever the writer writes and an untrusted file cannot
// exhaust the stack or the memory.
inline constexpr std::size_t maxNestingDepth = 256;  // contained element levels
inline constexpr std::uintmax_t maxFileSize = std::uintmax_t{256} << 20;

}  // namespace ormel::io
