#pragma once

#include <functional>
#include <string>

#include "ormel/meta/Class.hpp"
#include "target/Object.hpp"

namespace varnock::repository::internal {

// Fills one model from an XML file. References written as identifiers of target object classes
// are resolved through the resolver; what it returns, possibly an empty handle, is used.
class IXmlParser {
public:
    using Resolver = std::function<target::Object(ormel::meta::Class const&, std::u16string)>;

    virtual void parse(std::u16string const& path, Resolver const& resolver) = 0;
    virtual ~IXmlParser() = default;
};

}  // namespace varnock::repository::internal
