#pragma once

#include <string>

#include "ormel/Model.hpp"
#include "target/Processor.hpp"

// The built-in description of the computer the host runs on: the processor "ZORBEL Host
// Computer" with one language implementation holding the host's own data types, also reachable
// under three alias names. The session layer runs initializeSessionModel on every restore.
namespace varnock::repository::internal {

// Builds the whole description in model; the session layer's initializer.
void initializeSessionModel(ormel::Model model);

// Creates the processor, its language implementation and its aliases.
target::Processor createHostProcessor(ormel::Model model);

// Creates one alias named name that stands for processor, and lists the name with the processor.
void addProcessorAlias(ormel::Model model, std::u16string const& name, target::Processor processor);

}  // namespace varnock::repository::internal
