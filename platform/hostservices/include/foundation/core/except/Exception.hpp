#pragma once

#include <exception>
#include <string>
#include <type_traits>

#include "foundation/core/except/IException.hpp"
#include "resource_core/BaseMsgID.hpp"

namespace foundation::core::except {

// A message-identifier failure that is also a std::exception (or another
// standard base). Copies are deep.
template <class MsgId, class StdBase = std::exception, class = void>
class Exception : public IMsgIDException, public StdBase {
    static_assert(std::is_base_of_v<resource_core::BaseMsgID, MsgId>);

public:
    explicit Exception(MsgId const& id) : msgId_(id), errorId_(get_error_id(msgId_)) {}

    Exception const* clone() const override { return new Exception(*this); }
    [[noreturn]] void rethrow() const override { throw *this; }

    char const* what() const noexcept override { return IException::what(); }

    std::string GetID() const override { return errorId_; }
    MsgId const& GetBaseMsgIDObj() const override { return msgId_; }

private:
    MsgId msgId_;
    std::string errorId_;
};

// The internal-failure form: the fixed text lives in the standard base E.
template <class E>
class Exception<IInternalException, E, void> : public IInternalException, public E {
public:
    char const* what() const noexcept override { return IException::what(); }

protected:
    explicit Exception(E const& e) : E(e) {}

    std::u16string ToUstringImpl() const override {
        return convert_str(std::string(E::what()));
    }
};

}  // namespace foundation::core::except
