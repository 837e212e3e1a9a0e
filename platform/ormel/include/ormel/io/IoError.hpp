#pragma once

#include <stdexcept>
#include <string>

namespace ormel::io {

// Failures of the XML reader and writer. Both are plain std::runtime_errors
// (not host exceptions), so their reason travels as 8-bit UTF-8 text.
// Failures raised by a model builder, an identifier processor or the
// framework itself while a file is read or written pass through unchanged.
class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file could not be read, is not well-formed XML, or does not describe a
// model of the registered classes: unknown class, property or tag, a value
// text that is not of the property's type, nesting or size beyond the
// limits, an unresolvable reference, an element identifier used twice.
class ReadError : public IoError {
public:
    using IoError::IoError;
};

// The file could not be opened, written or flushed, or the model holds
// something the format cannot express (a reference to an element without
// identity while element identifiers are off, containment nested too deep).
class WriteError : public IoError {
public:
    using IoError::IoError;
};

}  // namespace ormel::io
