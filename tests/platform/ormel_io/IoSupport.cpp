/*
 * Carries out the file access and the reader and writer set-up that the XML tests share.
 * makeParser() joins a model, a builder and an optional lookup into a parser, and load() runs that
 * parser in a transaction on the model it was given. During a parse, InitializingBuilder creates
 * elements with their defaults and clears a default child before a value from the file takes its
 * place, while NamedLookup answers identifier queries by searching its models.
 */
#include "IoSupport.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace iotest {

namespace fs = std::filesystem;
using namespace ormel;
constexpr auto publicAccess = ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS;

// Binary mode keeps line endings and other bytes unchanged, so the result can be compared with
// what a writer produced. A file that cannot be opened throws instead of looking like an empty
// one.
std::string readBytes(std::u16string const& path) {
    std::ifstream in(fs::path(path), std::ios::binary);
    if (!in) {
        throw std::runtime_error("test: cannot read file");
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(std::u16string const& path, std::string const& bytes) {
    std::ofstream out(fs::path(path), std::ios::binary | std::ios::trunc);
    out << bytes;
}

void configureLikeSystem(io::SerializeCustomizer& customizer, bool indent) {
    customizer.registerIdProperty(classes().named->getProperty(u"Id"), true, meta::Class());
    customizer.useElementIdentifiers(false);
    customizer.useIndentation(indent);
}

void save(Model const& model, std::u16string const& path, io::XmlSerializer& serializer) {
    auto span = log::Span::create("ormel::cpp");
    auto output = io::SerializationOutput::forFile(path, span);
    serializer.serialize(model, output);
}

ModelElement NamedLookup::operator()(Model const&, meta::Class const& cls,
                                     io::ElementId const& id) {
    // Recorded before the search, so queries that find nothing are listed too.
    calls.push_back({cls, id.getText()});
    auto const idProperty = classes().named->getProperty(u"Id");
    for (auto const& model : models_) {
        for (auto const& element : model->getAllElements()) {
            // The order of the tests matters: Id belongs to Named, so conformance to Named is
            // established before Id is read and its text dereferenced. A Part, for example, stops
            // at the second test. The first match wins, in the order the models were given.
            if (element->getMetaClassImpl().conformsTo(cls.getImpl()) &&
                element->getMetaClassImpl().conformsTo(classes().named.getImpl()) &&
                *element->get(idProperty, publicAccess).getDatumAs<std::u16string>() ==
                    id.getText()) {
                return element;
            }
        }
    }
    return {};
}

ModelElement InitializingBuilder::instantiate(Model const& model, meta::Class const& cls,
                                              io::ElementId const& id) {
    // The defaults are set as soon as the element exists, before the caller gets it back and can
    // store values from the file over them.
    auto element = ModelBuilder::instantiate(model, cls, id);
    element->initialize();
    return element;
}

void InitializingBuilder::dropDefaultChild(ModelElement const& element,
                                           meta::Property const& property) {
    // Holder's Part is the typical case: initialize() has already filled it, so the old child is
    // destroyed before the base class stores the new one. A property that is unset or not
    // composite is left alone.
    if (property->isComposite() && property->getUpper() <= 1 &&
        element->isSet(property, publicAccess)) {
        element->get(property, publicAccess).getValue<ModelElement>()->destroy();
    }
}

void InitializingBuilder::setObjectValue(ModelElement const& element,
                                         meta::Property const& property,
                                         ModelElement const& value) {
    dropDefaultChild(element, property);
    ModelBuilder::setObjectValue(element, property, value);
}

void InitializingBuilder::setObjectValue(ModelElement const& element,
                                         meta::Property const& property, ModelElement const& value,
                                         unsigned long index) {
    dropDefaultChild(element, property);
    ModelBuilder::setObjectValue(element, property, value, index);
}

std::unique_ptr<io::XmlParser> makeParser(Model const& model,
                                          std::unique_ptr<io::ModelBuilder> builder,
                                          NamedLookup* lookup) {
    auto parser = std::make_unique<io::XmlParser>(std::move(builder),
                                                  std::make_unique<io::ParseCustomizer>());
    parser->setTargetModel(model);
    if (lookup != nullptr) {
        // The callback captures the raw pointer, so the caller has to keep the lookup alive as
        // long as the parser. It is registered for Named.
        parser->getCustomizer().registerIdentifierProcessor(
            classes().named, [lookup](Model const& m, meta::Class const& cls,
                                      io::ElementId const& id) { return (*lookup)(m, cls, id); });
    }
    return parser;
}

void load(io::XmlParser& parser, std::u16string const& path) {
    auto transaction = parser.getTargetModel()->beginTransaction(true);
    // If this throws, commit() is skipped and the exception reaches the caller as the transaction
    // goes out of scope.
    parser.parseFile(path, io::UpdateModelURI::No);
    transaction->commit();
}

}  // namespace iotest
