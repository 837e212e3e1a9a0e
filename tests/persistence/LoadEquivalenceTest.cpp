// The reader makes no defaults that the file replaces. What it reads must be exactly what giving
// every element all its defaults first and then letting the file replace them gives: the same
// elements, in the same table order, with the same values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PersistenceSupport.hpp"
#include "bq/i18n/String.hpp"
#include "ormel/io/ModelBuilder.hpp"
#include "ormel/io/ParseCustomizer.hpp"
#include "ormel/io/SerializationOutput.hpp"
#include "ormel/io/XmlParser.hpp"
#include "ormel/io/XmlSerializer.hpp"
#include "ormel/log/Span.hpp"
#include "persistence/XmlParser.hpp"
#include "target/Object.hpp"

namespace {

using namespace persistence;

// The reference: every element starts from all of its class defaults, contained collections
// then hold the file's children only, and a single contained child from the file replaces the one
// the defaults made.
class EverythingFirstBuilder : public ormel::io::ModelBuilder {
public:
    // The qualified call builds the bare element, initialize() then gives it its class defaults,
    // and the loop empties its contained collections. The reader sets the file's values
    // afterwards, so they land on top of the defaults.
    ormel::ModelElement instantiate(ormel::Model const& model, ormel::meta::Class const& cls,
                                    ormel::io::ElementId const& id) override {
        auto element = ModelBuilder::instantiate(model, cls, id);
        element->initialize();
        // A collection the initialiser filled would otherwise keep its default children beside
        // those from the file. For the DefaultChildren element "given" the default child goes
        // here, and the Detail with Value 7 is the one left. Single contained children stay until
        // replaceChild meets a value from the file; derived properties are passed over.
        for (auto const& property : element->getMetaClassImpl().getAllAttributes()) {
            if (property->isComposite() && property->isMany() && !property->isDerived()) {
                for (auto const& child : element->getReferences(property).getItems()) {
                    child->destroy();
                }
            }
        }
        return element;
    }
    // The list of properties is ignored on purpose of the reference: whatever a caller names
    // there, the element still starts from its full defaults.
    ormel::ModelElement instantiate(ormel::Model const& model, ormel::meta::Class const& cls,
                                    ormel::io::ElementId const& id,
                                    std::vector<ormel::meta::PropertyImpl const*> const&) override {
        return instantiate(model, cls, id);
    }
    // The default child has to go before the base class sets the new one. Afterwards the property
    // would already hold value, replaceChild would find nothing to replace, and the default would
    // stay in the model as an extra element.
    void setObjectValue(ormel::ModelElement const& element, ormel::meta::Property const& property,
                        ormel::ModelElement const& value) override {
        replaceChild(element, property, value);
        ModelBuilder::setObjectValue(element, property, value);
    }
    // The indexed form needs the same step, since a single-valued property may be set through
    // either overload.
    void setObjectValue(ormel::ModelElement const& element, ormel::meta::Property const& property,
                        ormel::ModelElement const& value, unsigned long index) override {
        replaceChild(element, property, value);
        ModelBuilder::setObjectValue(element, property, value, index);
    }

private:
    // Destroys the child a single contained property holds now. Plain references are left alone
    // because their target belongs elsewhere, and collections were already emptied in instantiate.
    static void replaceChild(ormel::ModelElement const& element,
                             ormel::meta::Property const& property,
                             ormel::ModelElement const& value) {
        if (!property->isComposite() || property->getUpper() > 1 ||
            !element->isSet(property, publicAccess)) {
            return;
        }
        auto const current = element->get(property, publicAccess).getValue<ormel::ModelElement>();
        // An empty property has nothing to destroy, and setting the same child again must not
        // destroy the value about to be stored.
        if (current && current != value) {
            current->destroy();
        }
    }
};

// The model as text: each element in table order with the property it is contained by, then the
// whole model as the writer writes it.
std::string describe(ormel::Model const& model, TempFolder const& temp) {
    std::string text;
    // One line for each element, so a child held by Int ends in " in Int" and a top-level element
    // shows its class name alone. A surplus, lost or reordered element changes this part even
    // where the written document would look the same.
    for (auto const& element : model->getAllElements()) {
        text += element->getMetaClassImpl().getNarrowName();
        if (auto const property = element->getContainingProperty()) {
            text += " in " + bq::i18n::to_string(property->getName());
        }
        text += "\n";
    }
    ormel::io::XmlSerializer serializer;
    // The nested elements in these files carry no id, so identifiers are kept out of the
    // comparison.
    serializer.getCustomizer().useElementIdentifiers(false);
    // Both models are written under this one name. Each call has read its text back before it
    // returns, so the second call cannot disturb the first result.
    auto const path = temp.file(u"written.xml");
    {
        // The output and its span end with this block, before readText opens the file, so whatever
        // the output does on destruction is done by then.
        auto const span = ormel::log::Span::create("test");
        auto output = ormel::io::SerializationOutput::forFile(path, span);
        serializer.serialize(model, output);
    }
    return text + readText(path);
}

// Puts the elements, unescaped, into the root element the reader expects.
std::string document(std::string const& elements) {
    return "<?xml version=\"1.0\"?>\n<ormel-model version=\"1\">\n" + elements + "</ormel-model>\n";
}

// The id and Name are fixed to "li", which is why the case with two elements spells out its second
// one by hand.
std::string languageImplementation(std::string const& content) {
    return "<element class=\"target.LanguageImplementation\" id=\"li\">"
           "<attribute name=\"Name\" value=\"li\"/>" +
           content + "</element>";
}

// With an empty argument this still gives a DataTypes element, whose children must come from the
// defaults. That differs from the bare contains tag of the "empty data types" case, which holds no
// element.
std::string dataTypes(std::string const& children) {
    return "<contains name=\"DataTypes\"><element class=\"target.DataTypes\">" + children +
           "</element></contains>";
}

// member is the property of DataTypes that holds the child. With empty attributes the child is in
// the file but its values are left to the defaults.
std::string dataType(char const* member, std::string const& attributes) {
    return std::string("<contains name=\"") + member + "\"><element class=\"target.DataType\">" +
           attributes + "</element></contains>";
}

TEST(LoadEquivalenceTest, ReadingGivesWhatAllDefaultsThenTheFileGive) {
    std::string const sized = "<attribute name=\"Size\" value=\"16\"/>";
    struct Case {
        char const* what;
        std::string elements;
    };
    // The cases differ in what the file leaves out: the whole property, its element, some children
    // or some values. The last one names all eleven data types, so no child is left to fill in,
    // though values other than Size still are.
    std::vector<Case> const cases{
        {"no data types in the file", languageImplementation("")},
        {"empty data types", languageImplementation("<contains name=\"DataTypes\"/>")},
        {"data types without children", languageImplementation(dataTypes(""))},
        {"some data types, some of their values",
         languageImplementation(dataTypes(dataType("Int", sized) + dataType("Half", "") +
                                          dataType("Char",
                                                   "<attribute name=\"IsSupported\" "
                                                   "value=\"false\"/>")))},
        {"values unset, left out and given",
         languageImplementation(
             "<attribute name=\"Endianess\"/>"
             "<attribute name=\"WordSize\" value=\"64\"/>"
             "<attribute name=\"EnabledParams\"><item value=\"a\"/></attribute>" +
             dataTypes(dataType("Long", sized)))},
        {"a contained collection the initialiser fills, left out and given",
         "<element class=\"target.testing.DefaultChildren\" id=\"none\"/>"
         "<element class=\"target.testing.DefaultChildren\" id=\"given\">"
         "<contains name=\"Children\"><element class=\"target.testing.Detail\">"
         "<attribute name=\"Value\" value=\"7\"/></element></contains></element>"},
        {"two elements, the second complete",
         languageImplementation("") +
             "<element class=\"target.LanguageImplementation\" id=\"other\">"
             "<attribute name=\"Name\" value=\"other\"/>" +
             dataTypes(dataType("Char", sized) + dataType("Short", sized) + dataType("Int", sized) +
                       dataType("Long", sized) + dataType("SizeT", sized) +
                       dataType("PtrDiffT", sized) + dataType("Pointer", sized) +
                       dataType("Half", sized) + dataType("Float", sized) +
                       dataType("Double", sized) + dataType("LongLong", sized)) +
             "</element>"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        auto const path = temp.file(u"data.xml");
        writeText(path, document(c.elements));

        auto const read = newModel();
        // No case contains a reference, so the empty object from this lookup does not affect the
        // result.
        varnock::repository::internal::XmlParser(read).parse(
            path,
            [](ormel::meta::Class const&, std::u16string const&) { return target::Object(); });

        auto const reference = newModel();
        // The same file goes through the framework's own reader, with the builder above in place
        // of the usual one. The target model must be set before parsing.
        ormel::io::XmlParser referenceReader(std::make_unique<EverythingFirstBuilder>(),
                                             std::make_unique<ormel::io::ParseCustomizer>());
        referenceReader.setTargetModel(reference);
        referenceReader.parseFile(path, ormel::io::UpdateModelURI::No);

        EXPECT_EQ(describe(read, temp), describe(reference, temp));
    }
}

}  // namespace
