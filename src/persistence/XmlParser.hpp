#pragma once

#include <string>

#include "ormel/Model.hpp"
#include "repository/IXmlParser.hpp"

namespace varnock::repository::internal {

// Reads a data file into the model of one data layer with the framework's XML reader. Every
// element read starts from its class defaults, and a single contained child that the defaults
// made is replaced by the file's, not kept beside it. References to target objects are resolved
// through the caller's resolver, so a file may refer to objects of other layers. Any failure of
// the read becomes ParseError(reason, path).
class XmlParser : public IXmlParser {
public:
    explicit XmlParser(ormel::Model model);
    ~XmlParser() override;

    // Elements created before a failure stay in the model: the caller's transaction discards them.
    void parse(std::u16string const& path, Resolver const& resolver) override;

private:
    ormel::Model model;
};

}  // namespace varnock::repository::internal
