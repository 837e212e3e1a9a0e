#pragma once

#include "varnock/Api.hpp"

namespace varnock::repository {

// Options of a remove, passed by const reference. Note that IgnoreReusedObjects alone defaults to
// true: by default an object something else still uses is spared.
struct VARNOCK_REPOSITORY_API RemoveOptions {
    // Also remove the objects associated with the ones named.
    bool IncludeAssociations = false;
    // Spare every object that an object outside the removal still references.
    bool IgnoreReusedObjects = true;
    // Let the association search collect objects of hidden classes.
    bool RemoveHiddenAssociations = false;
    // Do not write the remove report to the host console.
    bool SuppressOutput = false;

    // Field by field, in declaration order; defaulted, so a new field takes part.
    bool operator==(RemoveOptions const& other) const;
};

}  // namespace varnock::repository
