#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ormel/meta/Class.hpp"
#include "varnock/plugins/creation/service/ITargetCreationPlugin.hpp"
#include "varnock/utilities/types/Variant.hpp"

namespace varnock::plugins::creation::service {

// Finds the plug-in that acts on a new object of a class, given the arguments no group took.
class ITargetCreationPluginService {
public:
    // An empty pointer means that no plug-in acts.
    virtual std::shared_ptr<ITargetCreationPlugin> getCreationPlugin(
        ormel::meta::Class const& cls, std::vector<utilities::types::Variant> const& remaining,
        std::vector<std::u16string> const& propertyNames) = 0;

    virtual ~ITargetCreationPluginService() = default;
};

}  // namespace varnock::plugins::creation::service
