#pragma once

#include <optional>
#include <string>

// The host installation root, UTF-8. By default the folder above the one that holds the running
// program (its bin folder).
std::string svZorbelRoot();

// Test hook: makes svZorbelRoot answer root; nullopt brings back the default.
void svSetZorbelRoot(std::optional<std::string> root);
