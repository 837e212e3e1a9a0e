#pragma once

#include <concepts>
#include <cstddef>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace resource_core {

// What a message argument may be given as: 8-bit or UTF-16 text, or an integer.
template <class T>
concept MessageArgument =
    std::convertible_to<T const&, std::string const&> ||
    std::convertible_to<T const&, std::u16string const&> ||
    std::convertible_to<T const&, char const*> || std::convertible_to<T const&, char16_t const*> ||
    std::same_as<T, long>;

// A message identifier: catalog, message name and ordered arguments. The text
// is rendered from it by the message catalogs.
class BaseMsgID {
public:
    using Argument = std::variant<long, std::string, std::u16string>;

    BaseMsgID(std::string catalog, std::string messageName, std::size_t argumentCount)
        : arguments_(argumentCount, Argument{0L}),
          catalog_(std::move(catalog)),
          messageName_(std::move(messageName)) {}

    std::vector<Argument> const& arguments() const noexcept { return arguments_; }
    std::string const& catalog() const noexcept { return catalog_; }
    std::string const& messageName() const noexcept { return messageName_; }

    friend bool operator==(BaseMsgID const&, BaseMsgID const&) = default;

protected:
    void setArgument(std::size_t index, std::string const& text) { arguments_.at(index) = text; }
    void setArgument(std::size_t index, char const* text) {
        arguments_.at(index) = std::string(text);
    }
    void setArgument(std::size_t index, std::u16string const& text) {
        arguments_.at(index) = text;
    }
    void setArgument(std::size_t index, char16_t const* text) {
        arguments_.at(index) = std::u16string(text);
    }
    void setArgument(std::size_t index, long value) { arguments_.at(index) = value; }

    // Stores the arguments in slots 0..n-1 in the order given.
    template <class... Args>
    void setArguments(Args const&... args) {
        std::size_t index = 0;
        (setArgument(index++, args), ...);
    }

private:
    std::vector<Argument> arguments_;
    std::string catalog_;
    std::string messageName_;
};

}  // namespace resource_core
