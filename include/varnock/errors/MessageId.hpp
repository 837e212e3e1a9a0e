#pragma once

#include <cstddef>

#include "resource_core/BaseMsgID.hpp"
#include "varnock/Api.hpp"

// Declares a message-identifier class NAME of CATALOG taking exactly ARITY
// arguments, each stored as 8-bit text (std::string, char const*) or UTF-16
// text (std::u16string, char16_t const*) in the order given.
#define VARNOCK_MESSAGE_ID(CATALOG, NAME, ARITY)                              \
    class VARNOCK_REPOSITORY_API NAME : public resource_core::BaseMsgID {     \
    public:                                                                   \
        static constexpr char const* kCatalog = CATALOG;                      \
        static constexpr char const* kName = #NAME;                           \
        static constexpr std::size_t kArity = ARITY;                          \
        template <resource_core::MessageArgument... Args>                     \
        requires(sizeof...(Args) == ARITY) explicit NAME(Args const&... args) \
            : resource_core::BaseMsgID(CATALOG, #NAME, sizeof...(Args)) {     \
            setArguments(args...);                                            \
        }                                                                     \
    }

// Same, for a message without arguments.
#define VARNOCK_MESSAGE_ID_0(CATALOG, NAME)                               \
    class VARNOCK_REPOSITORY_API NAME : public resource_core::BaseMsgID { \
    public:                                                               \
        static constexpr char const* kCatalog = CATALOG;                  \
        static constexpr char const* kName = #NAME;                       \
        static constexpr std::size_t kArity = 0;                          \
        NAME() : resource_core::BaseMsgID(CATALOG, #NAME, 0) {}           \
    }
