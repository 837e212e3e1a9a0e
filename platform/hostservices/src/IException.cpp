/*
 * Turns a failure into text on demand: what() asks the virtual ToUstring path for UTF-16, converts
 * it to UTF-8 and caches it, and message-identifier failures reach the message catalogs through
 * that same path.
 */
#include "foundation/core/except/IException.hpp"

#include "bq/i18n/MessageCatalog.hpp"
#include "bq/i18n/String.hpp"

namespace foundation::core::except {

IException::~IException() noexcept = default;

char const* IException::what() const noexcept {
    try {
        std::call_once(whatCache_.once,
                       [this] { whatCache_.text = bq::i18n::to_string(ToUstring()); });
    } catch (...) {
        // what() is noexcept, so an exception escaping the rendering would end the program.
        // call_once leaves its flag unset after a throw, so the next call tries again.
        return "Unknown exception";
    }
    return whatCache_.text.c_str();
}

std::u16string IException::convert_str(std::u16string const& text) const { return text; }

std::u16string IException::convert_str(std::string const& text) const {
    return bq::i18n::to_ustring(text);
}

std::u16string IException::ToUstringImpl() const { return u"Unknown exception"; }

std::u16string IUserException::convert_str(std::u16string const& text) const { return text; }

std::u16string IUserException::convert_str(std::string const& text) const {
    return bq::i18n::to_ustring(text);
}

std::u16string IUserException::ToUstringImpl() const {
    // IMsgIDException has no ToUstringImpl of its own, so its text is chosen here.
    if (auto const* withId = dynamic_cast<IMsgIDException const*>(this)) {
        return withId->GetUnicodeMessageTxt();
    }
    return IException::ToUstringImpl();
}

std::u16string IMsgIDException::GetUnicodeMessageTxt() const {
    return bq::i18n::MessageCatalog::get_message(GetBaseMsgIDObj(), bq::i18n::QzLocale::global());
}

std::string IMsgIDException::get_error_id(resource_core::BaseMsgID const& id) {
    return id.catalog() + ":" + id.messageName();
}

}  // namespace foundation::core::except
