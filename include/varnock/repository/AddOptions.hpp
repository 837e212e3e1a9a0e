#pragma once

#include "varnock/Api.hpp"
#include "varnock/repository/DataSource.hpp"

namespace varnock::repository {

// Options of an add, passed by value.
struct VARNOCK_REPOSITORY_API AddOptions {
    // The layer that receives the added objects.
    ::varnock::repository::DataSource DataSource = ::varnock::repository::DataSource::Session;
    // Also copy objects reached through hidden properties.
    bool AddHiddenAssociations = false;
    // Do not write the add report to the host console.
    bool SuppressOutput = false;

    // Field by field, in declaration order; defaulted, so a new field takes part.
    bool operator==(AddOptions const& other) const;
};

}  // namespace varnock::repository
