#pragma once

#include <string>

#include "ormel/Model.hpp"
#include "ormel/io/XmlSerializer.hpp"
#include "repository/IXmlSerializer.hpp"

namespace varnock::repository::internal {

// Writes the whole model of one data layer to its file with the framework's XML writer. Target
// objects are identified by their "Id", as the repository looks them up; element identifiers are
// not written, and the file is indented. Any failure of the write becomes SaveError(reason, path).
class XmlSerializer : public IXmlSerializer {
public:
    explicit XmlSerializer(ormel::Model model);
    ~XmlSerializer() override;

    // Replaces the file's content; creates no folder. The model is only read.
    void serialize(std::u16string const& path) override;

private:
    ormel::Model model;
    ormel::io::XmlSerializer serializer;
};

}  // namespace varnock::repository::internal
