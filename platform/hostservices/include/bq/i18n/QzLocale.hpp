#pragma once

#include <string>

namespace bq::i18n {

// The host's current locale. Only its name matters here: texts are English.
class QzLocale {
public:
    static QzLocale const& global();
    std::string const& name() const noexcept { return name_; }

private:
    explicit QzLocale(std::string name) : name_(std::move(name)) {}
    std::string name_;
};

}  // namespace bq::i18n
