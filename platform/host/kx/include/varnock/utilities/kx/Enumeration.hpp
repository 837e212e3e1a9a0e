#pragma once

#include <string>

#include "kelvo/factory/ClassInfo.hpp"

namespace varnock::utilities::kx {

// The description of a host enumeration. The tag W names the native enumeration (W::Enum) and
// lists its enumerators in order (W::enumerators()).
template <class W>
class Enumeration : public kelvo::factory::EnumClassInfo<typename W::Enum> {
public:
    explicit Enumeration(std::string name)
        : kelvo::factory::EnumClassInfo<typename W::Enum>(std::move(name), "") {}

    typename kelvo::factory::EnumClassInfo<typename W::Enum>::Enumerators enumerators()
        const override {
        return W::enumerators();
    }
};

}  // namespace varnock::utilities::kx
