#pragma once

#include <memory>
#include <string>

#include "varnock/plugins/creation/service/ITargetCreationPluginService.hpp"

namespace varnock::plugins::creation::service {

// The service over the factories registered in this process; never empty. The text names a
// plug-in configuration; no configuration exists, so it is not read.
std::unique_ptr<ITargetCreationPluginService> createTargetCreationPluginService(
    std::u16string const& configuration);

}  // namespace varnock::plugins::creation::service
