#pragma once

#include <memory>
#include <string>

#include "ormel/Model.hpp"
#include "ormel/io/IoError.hpp"
#include "ormel/io/ModelBuilder.hpp"
#include "ormel/io/ParseCustomizer.hpp"
#include "ormel/io/Parser.hpp"
#include "ormel/io/XmlLimits.hpp"

namespace ormel::io {

// Reads the files XmlSerializer writes. The target model is given with
// setTargetModel before parseFile.
//
// Reading runs in two passes: the first creates every element in file order
// (through the builder's instantiate) and sets its values and its contained
// children; the second resolves the references, so that a processor can find
// elements of the same file by their values. References go to the customizer's
// identifier processor when their class has one (an empty answer leaves the
// reference unset, or out of its collection), otherwise by element identifier
// to the elements of the file, then to the builder's findReference; a
// reference nothing resolves is a ReadError.
//
// What the file holds replaces what the builder's instantiate gave: single
// values and whole lists through setValue, unset properties through setValue
// with createEmptyOptionalValue or through clearObjectValue. Contained
// children and references are added to a collection after what it holds
// already, through the indexed setObjectValue.
//
// Failures: ReadError (IoError.hpp) for a file that cannot be read or does
// not fit the format, the meta model or the limits (XmlLimits.hpp); whatever
// the builder, a processor or the framework raise passes through unchanged.
// Nothing created before a failure is removed: the caller's transaction does
// that. One parser serves one parse at a time.
class XmlParser : public Parser {
public:
    // Takes ownership of both; neither may be null.
    XmlParser(std::unique_ptr<ModelBuilder> builder, std::unique_ptr<ParseCustomizer> customizer);
    ~XmlParser() override;

    void setTargetModel(Model const& model) { model_ = model; }
    Model const& getTargetModel() const noexcept { return model_; }

    ParseCustomizer& getCustomizer() noexcept { return *customizer_; }
    ModelBuilder& getBuilder() noexcept { return *builder_; }

    void parseFile(std::u16string const& path, UpdateModelURI update) override;

private:
    std::unique_ptr<ModelBuilder> builder_;
    std::unique_ptr<ParseCustomizer> customizer_;
    Model model_;
};

}  // namespace ormel::io
