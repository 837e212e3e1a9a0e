#include "ormel/ormel.hpp"
