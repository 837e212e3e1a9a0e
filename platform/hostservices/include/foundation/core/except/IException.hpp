#pragma once

#include <boost/exception/exception.hpp>
#include <mutex>
#include <string>

namespace resource_core {
class BaseMsgID;
}

namespace foundation::core::except {

// Root of every host failure. Deliberately not a std::exception: concrete
// classes decide whether they are one too.
class IException : public virtual boost::exception_detail::clone_base,
                   public virtual boost::exception {
public:
    ~IException() noexcept override;

    IException const* clone() const override = 0;
    [[noreturn]] void rethrow() const override = 0;

    virtual char const* what() const noexcept;
    virtual std::u16string convert_str(std::u16string const& text) const;
    virtual std::u16string convert_str(std::string const& text) const;

    std::u16string ToUstring() const { return ToUstringImpl(); }

protected:
    IException() = default;
    IException(IException const&) = default;
    IException& operator=(IException const&) = default;

    virtual std::u16string ToUstringImpl() const;

private:
    // what() renders once, even when copies of one failure are read from
    // several threads; a copy starts with an empty cache.
    struct WhatCache {
        std::once_flag once;
        std::string text;
        WhatCache() = default;
        WhatCache(WhatCache const&) {}
        WhatCache& operator=(WhatCache const&) { return *this; }
    };
    mutable WhatCache whatCache_;
};

class IUserException : public IException {
public:
    std::u16string convert_str(std::u16string const& text) const override;
    std::u16string convert_str(std::string const& text) const override;

protected:
    std::u16string ToUstringImpl() const override;
};

// A failure that carries a message identifier instead of a text.
class IMsgIDException : public IUserException {
public:
    virtual std::string GetID() const = 0;
    virtual std::u16string GetUnicodeMessageTxt() const;
    virtual resource_core::BaseMsgID const& GetBaseMsgIDObj() const = 0;

    static std::string get_error_id(resource_core::BaseMsgID const& id);
};

// A broken invariant or misuse, carrying a fixed English text.
class IInternalException : public IException {};

}  // namespace foundation::core::except
