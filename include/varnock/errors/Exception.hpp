#pragma once

#include <concepts>
#include <exception>
#include <memory>
#include <string>

#include "foundation/core/except/Exception.hpp"
#include "varnock/Api.hpp"
#include "varnock/errors/IException.hpp"

namespace varnock::repository {

// A "targetrepository" failure. Every copy (thrown, caught, cloned or
// rethrown) shares one held message exception, so copying costs a reference
// count and never copies the message.
template <class MsgId>
class VARNOCK_REPOSITORY_API Exception : public IException {
public:
    using Held = ::foundation::core::except::Exception<MsgId, std::exception>;

    template <class... Args>
    requires std::constructible_from<MsgId, Args const&...>
    explicit Exception(Args... args) : held_(std::make_shared<Held const>(MsgId(args...))) {}

    Exception const* clone() const override { return new Exception(*this); }
    [[noreturn]] void rethrow() const override { throw *this; }

    char const* what() const noexcept override { return held_->what(); }
    std::string GetID() const override { return held_->GetID(); }
    std::u16string GetUnicodeMessageTxt() const override { return held_->GetUnicodeMessageTxt(); }
    MsgId const& GetBaseMsgIDObj() const override { return held_->GetBaseMsgIDObj(); }

private:
    std::shared_ptr<Held const> held_;
};

}  // namespace varnock::repository
