#pragma once

// Files and reader/writer set-ups shared by the XML reader and writer tests.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "IoTestModel.hpp"
#include "ormel/io/XmlParser.hpp"
#include "ormel/io/XmlSerializer.hpp"
#include "support/TempFolder.hpp"

namespace iotest {

using support::TempFolder;

std::string readBytes(std::u16string const& path);
void writeBytes(std::u16string const& path, std::string const& bytes);

// Set up as the system sets its writer up: Named's Id is the identity, no
// element identifiers, indentation as asked.
void configureLikeSystem(ormel::io::SerializeCustomizer& customizer, bool indent = true);
void save(ormel::Model const& model, std::u16string const& path,
          ormel::io::XmlSerializer& serializer);

// Resolves (class, Id) over some models, as the repository's lookup does, and
// records what it was asked.
class NamedLookup {
public:
    struct Call {
        ormel::meta::Class cls;
        std::u16string text;
    };

    explicit NamedLookup(std::vector<ormel::Model> models) : models_(std::move(models)) {}
    ormel::ModelElement operator()(ormel::Model const& model, ormel::meta::Class const& cls,
                                   ormel::io::ElementId const& id);

    std::vector<Call> calls;

private:
    std::vector<ormel::Model> models_;
};

// Creates elements with their class defaults and replaces a default child of
// a single-valued composite property, as the system's reader does.
class InitializingBuilder : public ormel::io::ModelBuilder {
public:
    ormel::ModelElement instantiate(ormel::Model const& model, ormel::meta::Class const& cls,
                                    ormel::io::ElementId const& id) override;
    void setObjectValue(ormel::ModelElement const& element, ormel::meta::Property const& property,
                        ormel::ModelElement const& value) override;
    void setObjectValue(ormel::ModelElement const& element, ormel::meta::Property const& property,
                        ormel::ModelElement const& value, unsigned long index) override;

private:
    void dropDefaultChild(ormel::ModelElement const& element,
                          ormel::meta::Property const& property);
};

// A parser into model with builder; lookup, when given, resolves Named.
std::unique_ptr<ormel::io::XmlParser> makeParser(ormel::Model const& model,
                                                 std::unique_ptr<ormel::io::ModelBuilder> builder,
                                                 NamedLookup* lookup);

// Reads path into model inside a transaction that is committed on success.
void load(ormel::io::XmlParser& parser, std::u16string const& path);

}  // namespace iotest
