// The product model written and read back as the system does it: Object's
// Id as the identity, no element identifiers, elements read with their
// defaults first, references resolved by class and Id across models.

#include <gtest/gtest.h>

#include "IoSupport.hpp"
#include "target/Alias.hpp"
#include "target/BuildMethod.hpp"
#include "target/FPGA.hpp"
#include "target/LanguageImplementation.hpp"
#include "target/ModelClasses.hpp"
#include "target/Processor.hpp"

namespace {

using namespace ormel;
using namespace iotest;

// Makes an element with its defaults and wraps it in its typed handle. Initializing comes first
// because the test goes on to use children it did not create, such as the data types of a language
// implementation.
template <class H>
H create(Model const& model) {
    auto element = H::metaClass()->instantiate(model, {});
    element->initialize();
    return H(element);
}

target::Processor processor(Model const& model, char16_t const* manufacturer,
                            char16_t const* name) {
    auto p = create<target::Processor>(model);
    p->setManufacturer(manufacturer);
    p->setName(name);
    return p;
}

// The repository's lookup: the first object of a conforming class with that Id.
ModelElement findObject(std::vector<Model> const& models, meta::Class const& cls,
                        std::u16string const& id) {
    // Models are searched in the order given and the first match wins, so with equal Ids the
    // earlier model takes precedence.
    for (auto const& model : models) {
        for (auto const& element : model->getAllElements()) {
            // The class is tested first and the test short-circuits, so only elements conforming
            // to cls are turned into an Object and asked for their Id. Subclasses match as well.
            if (element->getMetaClassImpl().conformsTo(cls.getImpl()) &&
                target::Object(element)->getId() == id) {
                return element;
            }
        }
    }
    // An empty handle tells the reader that nothing was found.
    return {};
}

TEST(TargetModelRoundTrip, ReadsBackTheProductModel) {
    // The result is not used; the call is made for its effect, before the first model is created.
    target::getModelClasses();
    auto layer = newModel();
    auto other = newModel();
    // Lives in a model that is not saved, so the reference to it has to be resolved across models.
    auto elsewhere = processor(other, u"Other", u"P");

    auto cpu = processor(layer, u"ACME", u"X1 \"fast\"");
    cpu->setPlatform(target::compatibility::HardwareImplementationPlatform(3));
    cpu->getAliasListMutable().append(std::vector<std::u16string>{u"x1", u"X-1"});
    auto li = create<target::LanguageImplementation>(layer);
    li->setName(cpu->getId());
    li->setWordSize(64);
    li->setEndianess(target::Endianess::Little);
    // These children come from initialization, and so will those of the element read back; the
    // file's values have to replace their defaults.
    li->getDataTypes()->getInt()->setSize(32);
    li->getDataTypes()->getHalf()->setIsSupported(false);
    li->getEnabledParamsMutable().append(std::u16string(u"-O2"));
    cpu->getLanguageImplementationsMutable().append(li);
    auto alias = create<target::Alias>(layer);
    alias->setName(u"X1 alias");
    alias->setFor(cpu);
    auto fpga = create<target::FPGA>(layer);
    fpga->setManufacturer(u"ACME");
    fpga->setName(u"F1");
    auto method = create<target::BuildMethod>(layer);
    method->setName(u"make");
    // Two targets from the saved layer and one from the other model, converted to their common
    // base so that one list takes them.
    for (target::physical::Component const& hardware :
         {target::physical::Component(cpu), target::physical::Component(fpga),
          target::physical::Component(elsewhere)}) {
        method->getSupportedHardwareMutable().append(hardware);
    }

    TempFolder dir{"ormel_io"};
    io::XmlSerializer serializer;
    auto& customizer = serializer.getCustomizer();
    customizer.registerIdProperty(target::Object::metaClass()->getProperty(u"Id"), true,
                                  meta::Class());
    // Without element identifiers a reference can only be resolved by class and Id.
    customizer.useElementIdentifiers(false);
    customizer.useIndentation(true);
    save(layer, dir.file("user.xml"), serializer);

    auto readBack = newModel();
    auto parser = std::make_unique<io::XmlParser>(std::make_unique<InitializingBuilder>(),
                                                  std::make_unique<io::ParseCustomizer>());
    parser->setTargetModel(readBack);
    // Registering for Object covers its subclasses. The lambda refers to local models, which
    // outlive the load.
    parser->getCustomizer().registerIdentifierProcessor(
        target::Object::metaClass(),
        [&](Model const&, meta::Class const& cls, io::ElementId const& id) {
            // Runs during the load and searches the model being filled before the other one.
            return findObject({readBack, other}, cls, id.getText());
        });
    load(*parser, dir.file("user.xml"));

    EXPECT_EQ(describe(readBack), describe(layer));
    auto const original = layer->getTopLevelElements();
    auto const read = readBack->getTopLevelElements();
    // The loop indexes both lists with the same counter, so different sizes have to stop the test
    // here.
    ASSERT_EQ(read.size(), original.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        // The product's own comparison, as a second opinion beside the description.
        EXPECT_TRUE(target::Data(original[i])->equalTo(target::Data(read[i])))
            << original[i]->getMetaClassImpl().getNarrowName();
    }
}

}  // namespace
