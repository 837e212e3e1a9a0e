#pragma once

#include <string>

namespace ormel::io {

// Whether a parse records the file as the model's location. Models carry no
// location in this framework, so 0, leave the model as it is, is the only
// value; any other raises an internal invalid_argument.
enum class UpdateModelURI : int { No = 0 };

// A reader that fills a model from a file.
class Parser {
public:
    virtual ~Parser();

    // Reads the file at path (UTF-16) into the target model.
    virtual void parseFile(std::u16string const& path, UpdateModelURI update) = 0;

protected:
    Parser() = default;
    Parser(Parser const&) = default;
    Parser& operator=(Parser const&) = default;
};

}  // namespace ormel::io
