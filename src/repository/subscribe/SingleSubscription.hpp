#pragma once

#include "varnock/repository/subscribe/ISubscription.hpp"

namespace varnock::repository::subscribe {

// The subscription of one listener at one layer. The layer keeps only a weak reference to it.
class SingleSubscription : public ISubscription {};

}  // namespace varnock::repository::subscribe
