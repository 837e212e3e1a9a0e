#include "persistence/XmlParser.hpp"

#include <exception>
#include <memory>
#include <utility>

#include "errors/FailureReason.hpp"
#include "ormel/Value.hpp"
#include "ormel/io/ModelBuilder.hpp"
#include "ormel/io/ParseCustomizer.hpp"
#include "ormel/io/XmlParser.hpp"
#include "target/Data.hpp"
#include "varnock/errors/OperationsMessages.hpp"

namespace varnock::repository::internal {

namespace {

constexpr auto publicAccess = ormel::ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS;

// Gives every element its class defaults before the file's values are set, and makes a
// contained single child from the file replace the one the defaults made: setting the property
// alone would leave the default child behind as a stray top-level element of the layer. Contained
// collections hold the file's children only: the reader appends to them, so the defaults' children
// would stay beside the file's and grow by one on every save and reload. The writer leaves empty
// collections out, so a collection the file does not hold stays empty.
class InitializationModelBuilder : public ormel::io::ModelBuilder {
public:
    ormel::ModelElement instantiate(ormel::Model const& model, ormel::meta::Class const& cls,
                                    ormel::io::ElementId const& id) override {
        auto element = ModelBuilder::instantiate(model, cls, id);
        // The initialiser is the element's own virtual, so elements that are not target data
        // (contained notes, say) get their defaults too instead of failing the read.
        target::Data(element).ormel::ModelElement::getImpl().initialize();
        destroyDefaultCollections(element);
        return element;
    }

    void setObjectValue(ormel::ModelElement const& element, ormel::meta::Property const& property,
                        ormel::ModelElement const& value) override {
        destroyDefaultChild(element, property, value);
        ModelBuilder::setObjectValue(element, property, value);
    }

    void setObjectValue(ormel::ModelElement const& element, ormel::meta::Property const& property,
                        ormel::ModelElement const& value, unsigned long index) override {
        destroyDefaultChild(element, property, value);
        ModelBuilder::setObjectValue(element, property, value, index);
    }

private:
    static void destroyDefaultCollections(ormel::ModelElement const& element) {
        for (auto const& property : element->getMetaClassImpl().getAllAttributes()) {
            if (property->isComposite() && property->isMany() && !property->isDerived()) {
                for (auto const& child : element->getReferences(property).getItems()) {
                    child->destroy();
                }
            }
        }
    }

    static void destroyDefaultChild(ormel::ModelElement const& element,
                                    ormel::meta::Property const& property,
                                    ormel::ModelElement const& value) {
        if (!property->isComposite() || property->getUpper() > 1 ||
            !element->isSet(property, publicAccess)) {
            return;
        }
        auto const current = element->get(property, publicAccess).getValue<ormel::ModelElement>();
        // Setting the child it already holds must not destroy the child being set.
        if (current && current != value) {
            current->destroy();
        }
    }
};

}  // namespace

XmlParser::XmlParser(ormel::Model model) : model(std::move(model)) {}

XmlParser::~XmlParser() = default;

void XmlParser::parse(std::u16string const& path, Resolver const& resolver) {
    ormel::io::XmlParser reader(std::make_unique<InitializationModelBuilder>(),
                                std::make_unique<ormel::io::ParseCustomizer>());
    reader.setTargetModel(model);
    reader.getCustomizer().registerIdentifierProcessor(
        target::Object::metaClass(),
        [&resolver](ormel::Model const&, ormel::meta::Class const& cls,
                    ormel::io::ElementId const& id) -> ormel::ModelElement {
            return resolver(cls, id.getText());
        });
    std::u16string const reportedPath = path;
    try {
        reader.parseFile(path, ormel::io::UpdateModelURI::No);
    } catch (...) {
        raiseFileError<targetrepository::Operations::ParseError>(
            failureReason(std::current_exception()), reportedPath);
    }
}

}  // namespace varnock::repository::internal
