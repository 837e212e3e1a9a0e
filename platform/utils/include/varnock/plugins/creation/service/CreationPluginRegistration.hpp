#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ormel/meta/Class.hpp"
#include "varnock/plugins/creation/service/ITargetCreationPlugin.hpp"
#include "varnock/utilities/types/Variant.hpp"

namespace varnock::plugins::creation::service {

// Makes a plug-in for a class and the remaining arguments, or answers an empty pointer.
using CreationPluginFactory = std::function<std::shared_ptr<ITargetCreationPlugin>(
    ormel::meta::Class const& cls, std::vector<utilities::types::Variant> const& remaining,
    std::vector<std::u16string> const& propertyNames)>;

// Registers a factory for the objects of one class (exactly that class) whose remaining arguments
// include a pair named argumentName (matched exactly). The service asks the factories in
// registration order and answers the first plug-in made. Registration is thread-safe; the
// returned handle removes the factory when destroyed.
class CreationPluginRegistration {
public:
    CreationPluginRegistration(ormel::meta::Class cls, std::u16string argumentName,
                               CreationPluginFactory factory);
    ~CreationPluginRegistration();
    CreationPluginRegistration(CreationPluginRegistration const&) = delete;
    CreationPluginRegistration& operator=(CreationPluginRegistration const&) = delete;

private:
    std::uint64_t id_;
};

}  // namespace varnock::plugins::creation::service
