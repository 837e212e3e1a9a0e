#pragma once

#include <cstdint>

namespace foundation::msg_svc::exchange {

// Names one request to the virtual machine; fresh for every request.
using IDType = std::uint64_t;

}  // namespace foundation::msg_svc::exchange
