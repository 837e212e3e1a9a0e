#pragma once

#include <string>
#include <vector>

#include "ormel/meta/Class.hpp"
#include "varnock/utilities/types/Variant.hpp"

namespace varnock::foundation::dispatch {

// Sorts a flat name-value argument list into declared groups.
//
// The list alternates names and values: every even position is a name (a one-element text list),
// the position after it its value. Names match the declared names case-insensitively and are keyed
// by their declared (canonical) spelling; a name declared in two groups belongs to the group
// declared first, and of two pairs with the same name the later one wins. The declaration flags
// are accepted for interface compatibility and change nothing. Errors are internal
// std::invalid_argument failures with fixed texts.
class IArgumentDispatch {
public:
    // Declares a group of the class's properties (inherited ones included, derived and read-only
    // ones left out).
    virtual void addClassArguments(std::string const& group, ormel::meta::Class const& cls,
                                   bool flag) = 0;

    // Declares a group of fixed names.
    virtual void addNamedArguments(std::string const& group,
                                   std::vector<std::u16string> const& names, bool flag) = 0;

    // Sorts the pairs into the groups. With rejectUnknown set, a pair that belongs to no group
    // is an error; otherwise it is kept for getRemainingArguments.
    virtual void dispatch(bool rejectUnknown) = 0;

    // The pairs of one group, keyed by declared name; an undeclared group gives an empty map.
    virtual utilities::types::PropertyMap getArguments(std::string const& group) const = 0;

    // The pairs of no group, flattened again as name, value, ... in their original order.
    virtual std::vector<utilities::types::Variant> getRemainingArguments() const = 0;

    virtual ~IArgumentDispatch() = default;
};

}  // namespace varnock::foundation::dispatch
