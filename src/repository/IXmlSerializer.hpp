#pragma once

#include <string>

namespace varnock::repository::internal {

// Writes one whole model to an XML file, replacing its content. Creates no folder.
class IXmlSerializer {
public:
    virtual void serialize(std::u16string const& path) = 0;
    virtual ~IXmlSerializer() = default;
};

}  // namespace varnock::repository::internal
