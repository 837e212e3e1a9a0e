/*
 * Sets up the framework's XML writer once, on construction, then uses it for every save and turns
 * an exception during the write into SaveError.
 */
#include "persistence/XmlSerializer.hpp"

#include <exception>
#include <utility>

#include "errors/FailureReason.hpp"
#include "ormel/io/SerializationOutput.hpp"
#include "ormel/log/Span.hpp"
#include "target/Object.hpp"
#include "varnock/errors/OperationsMessages.hpp"

namespace varnock::repository::internal {

XmlSerializer::XmlSerializer(ormel::Model model) : model(std::move(model)) {
    auto& customizer = serializer.getCustomizer();
    customizer.registerIdProperty(target::Object::metaClass()->getProperty(u"Id"), true,
                                  ormel::meta::Class());
    customizer.useElementIdentifiers(false);
    // The user registrations file is meant to be readable by people.
    customizer.useIndentation(true);
}

XmlSerializer::~XmlSerializer() = default;

void XmlSerializer::serialize(std::u16string const& path) {
    // Copied before the try block, so the error can name the path as it was on entry, whatever
    // happens during the write.
    std::u16string const reportedPath = path;
    try {
        auto const span = ormel::log::Span::create("ormel::cpp");
        // Declared after the span, so the output closes first.
        auto output = ormel::io::SerializationOutput::forFile(path, span);
        serializer.serialize(model, output);
    } catch (...) {
        // Called inside the handler, because std::current_exception gives null once no exception
        // is being handled.
        raiseFileError<targetrepository::Operations::SaveError>(
            failureReason(std::current_exception()), reportedPath);
    }
}

}  // namespace varnock::repository::internal
