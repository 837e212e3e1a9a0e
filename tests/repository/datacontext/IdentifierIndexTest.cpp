// The layer's indexed lookup against a plain walk of the layer's table, after every kind of change
// a layer sees: each step below changes the layers, then every probe is asked of every layer and
// of the layers in order, and the answers must be the walk's.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "LayeredRepository.hpp"
#include "TestObjects.hpp"
#include "target/Board.hpp"
#include "target/FPGA.hpp"
#include "target/LanguageImplementation.hpp"
#include "target/Processor.hpp"

namespace {

using varnock::repository::DataSource;
using varnock::repository::datacontext::MemoryDataContext;
using varnock::repository::testing::LayeredRepository;
using varnock::repository::testing::Scratch;

// The lookup as a walk of the model's table, the way it is defined.
target::Object walk(ormel::Model const& model, ormel::meta::Class const& cls,
                    std::u16string const& id) {
    // Classes are compared by the address of their implementation, so an element of a derived
    // class does not match a question for its base.
    auto const* alias = target::Alias::metaClass().get();
    target::Object answer;
    // Returning true continues the walk and false ends it, so the first match in table order is
    // the answer when several objects have equal identifiers.
    model->forEachElement([&](ormel::ModelElement const& element) {
        auto const* elementClass = &element.getImpl().getMetaClassImpl();
        if (elementClass != cls.get() && elementClass != alias) {
            return true;
        }
        target::Object object(element);
        auto const own = object->getId();
        // The plain comparison settles identical spellings cheaply; the other treats letter case
        // and composed or decomposed accents as equal and gives 0 on a match.
        if (own != id && bq::i18n::detail::compare(
                             own, id, bq::i18n::detail::normalized_case_insensitive) != 0) {
            return true;
        }
        // Tested before the alias is followed, so a question for the Alias class gets the alias
        // itself and not the object it stands for.
        if (elementClass == cls.get()) {
            answer = object;
            return false;
        }
        // An alias that stands for nothing, or for an object of another class, does not end the
        // walk: a later element may still match. The object it stands for may belong to another
        // layer's model, and is returned all the same.
        target::Object standsFor = target::Alias(object)->getFor();
        if (standsFor &&
            &standsFor.ormel::ModelElement::getImpl().getMetaClassImpl() == cls.get()) {
            answer = standsFor;
            return false;
        }
        return true;
    });
    // Empty when nothing matched.
    return answer;
}

std::u16string asciiUpper(std::u16string text) {
    for (auto& c : text) {
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - (u'a' - u'A'));
        }
    }
    return text;
}

// Keeps two views of the same three layers: the layers answer through their lookup, while `models`
// gives the walk the tables beneath them. Index i means `sources[i]` in both, and the loops over
// the layers rely on that.
class IdentifierIndexTest : public ::testing::Test {
protected:
    // In data-source order, the order of lookups over the layers.
    static constexpr DataSource sources[] = {DataSource::UserInstall, DataSource::Session,
                                             DataSource::TargetRepositoryLegacy};

    LayeredRepository layers;
    std::vector<ormel::Model> models;

    void SetUp() override {
        for (auto source : sources) {
            layers.addLayer(source, [this, source](ormel::Model model) {
                // What a restore brings back: one processor whose identifier the other layers
                // use in another letter case.
                processorIn(model, u"ACME", u"Restored");
                (void)source;
            });
            // Taken once and kept for the whole test, so the walk sees a restored layer only if
            // the restore refills this same model.
            models.push_back(layers.modelOf(source));
        }
    }

    // The element is in the model before it has its name, so its identifier changes while it is
    // already in the table.
    static target::Object make(ormel::Model const& model, ormel::meta::Class const& cls,
                               std::u16string const& name) {
        auto element = cls->instantiate(model, boost::uuids::nil_uuid());
        element.getImpl().initialize();
        target::Object object(element);
        object->setName(name);
        return object;
    }
    // The identifier joins both parts, as in `Acme->One`. Setting the name and then the
    // manufacturer changes it twice after the element was made.
    static target::Processor processorIn(ormel::Model const& model,
                                         std::u16string const& manufacturer,
                                         std::u16string const& name) {
        target::Processor processor(make(model, target::Processor::metaClass(), name));
        processor->setManufacturer(manufacturer);
        return processor;
    }
    static target::Alias aliasIn(ormel::Model const& model, std::u16string const& name,
                                 target::Object const& standsFor) {
        target::Alias alias(make(model, target::Alias::metaClass(), name));
        alias->setFor(standsFor);
        return alias;
    }
    MemoryDataContext& layer(std::size_t i) { return layers.layer(sources[i]); }

    // Every identifier held anywhere, in its own spelling and in ASCII upper case, and a few
    // spellings that equal some of them only after normalisation or full case folding.
    std::vector<std::u16string> probes() const {
        std::set<std::u16string> ids{u"",
                                     u"missing",
                                     u"acme->caf\u00e9",
                                     u"ACME->CAFE\u0301",
                                     u"acme->strasse",
                                     u"\u212Aelvin",
                                     u"kelvin"};
        for (auto const& model : models) {
            model->forEachElement([&ids](ormel::ModelElement const& element) {
                // Elements that are not target objects have no identifier to ask for and give null
                // here.
                if (auto const* object = element.implIf<target::Object::Impl>()) {
                    ids.insert(object->getId());
                    ids.insert(asciiUpper(object->getId()));
                }
                return true;
            });
        }
        return {ids.begin(), ids.end()};
    }

    // Compares each layer's lookup with the walk, then the repository's lookup with the first
    // non-empty walk answer in layer order. Running it after each step also means that the next
    // change meets layers that have already answered questions.
    void expectTheWalksAnswers(std::string const& step) {
        std::vector<ormel::meta::Class> const classes{
            target::Processor::metaClass(), target::FPGA::metaClass(),
            target::Board::metaClass(),     target::LanguageImplementation::metaClass(),
            target::Alias::metaClass(),     target::Object::metaClass()};
        for (auto const& id : probes()) {
            for (auto const& cls : classes) {
                target::Object overLayers;
                for (std::size_t i = 0; i < models.size(); ++i) {
                    auto const expected = walk(models[i], cls, id);
                    EXPECT_EQ(layer(i).getTargetObject(cls, id), expected)
                        << step << ": layer " << i << ", " << cls->getNarrowName() << " '"
                        << bq::i18n::to_string(id) << "'";
                    // An earlier layer hides a later one, so the first answer found is kept.
                    if (!overLayers) {
                        overLayers = expected;
                    }
                }
                EXPECT_EQ(layers.get(cls, id), overLayers)
                    << step << ": over the layers, " << cls->getNarrowName() << " '"
                    << bq::i18n::to_string(id) << "'";
            }
        }
    }
};

// The steps build on each other and must run in this order: objects made in one are renamed,
// removed or pointed to in later ones.
TEST_F(IdentifierIndexTest, AnswersAsTheWalkAfterEveryKindOfChange) {
    auto& user = models[0];
    auto& session = models[1];
    auto& userLayer = layer(0);
    auto& sessionLayer = layer(1);
    auto& legacy = models[2];
    // Shared by the steps, whose lambdas capture by reference, so they are declared ahead of the
    // list.
    target::Processor first;
    target::Processor second;
    target::Processor third;
    target::FPGA fpga;
    target::Alias shortName;
    target::Alias laterAlias;
    Scratch scratch;

    struct Step {
        std::string name;
        std::function<void()> change;
    };
    std::vector<Step> const steps{
        {"layers as made", [] {}},
        {"equal identifiers in other letter case and normalisation",
         [&] {
             sessionLayer.edit([&] {
                 first = processorIn(session, u"Acme", u"Caf\u00e9");
                 second = processorIn(session, u"ACME", u"CAFE\u0301");
                 fpga = target::FPGA(make(session, target::FPGA::metaClass(), u"Acme->Cafe"));
                 processorIn(session, u"acme", u"Stra\u00dfe");
             });
             // Equal to identifiers in Session apart from case and normalisation. Over the layers
             // `third` must win because UserInstall comes first, while Session alone must answer
             // with one of its own.
             userLayer.edit([&] { third = processorIn(user, u"acme", u"caf\u00e9"); });
             layer(2).edit([&] { make(legacy, target::Processor::metaClass(), u"Kelvin"); });
         }},
        {"aliases: one before the object it shares an identifier with, one for another class",
         [&] {
             sessionLayer.edit([&] {
                 // Stands for an object of the UserInstall model, so the Session layer has to
                 // answer with an element that is not in its own table.
                 shortName = aliasIn(session, u"acme->cafe", third);
                 make(session, target::Processor::metaClass(), u"Acme->Cafe");
                 // `K1` and `k1` are equal identifiers for different classes: a question for a
                 // Processor must pass over this alias and reach `second` through the next.
                 laterAlias = aliasIn(session, u"K1", fpga);
                 aliasIn(session, u"k1", second);
             });
         }},
        {"rename in place, outside any change of the layer", [&] { first->setName(u"Renamed"); }},
        {"rename back and rename another to the same identifier",
         [&] {
             // `first` leaves `Acme->Renamed` and `third` takes `acme->RENAMED`, so one identifier
             // changes owner across two layers.
             first->setName(u"caf\u00e9");
             third->setName(u"RENAMED");
         }},
        {"manufacturer changes",
         [&] {
             second->setManufacturer(u"Other");
             third->setManufacturer(u"");
         }},
        {"alias pointed elsewhere and renamed",
         [&] {
             shortName->setFor(second);
             laterAlias->setName(u"Other->CAFE\u0301");
         }},
        {"remove",
         [&] {
             sessionLayer.remove({first, shortName});
         }},
        {"change rolled back",
         [&] {
             // The exception has to leave `edit`, and the destroyed, renamed and added elements
             // must all be undone. The next step still uses `second`, so it must be back in the
             // layer.
             EXPECT_THROW(sessionLayer.edit([&] {
                 second->destroy();
                 fpga->setName(u"gone");
                 processorIn(session, u"Acme", u"Cafe");
                 throw std::runtime_error("undo");
             }),
                          std::runtime_error);
         }},
        {"promotion: added to a lower layer, then removed from the upper one",
         [&] {
             auto copy = scratch.make<target::Processor>(target::Processor::metaClass(), u"Cafe");
             copy->setManufacturer(u"Other");
             layers.addTo(DataSource::UserInstall, {copy});
             sessionLayer.remove({second});
         }},
        {"many changes without a lookup in between",
         [&] {
             layer(2).edit([&] {
                 // Each board is gone before the next is made, so 6000 changes leave the table as
                 // it was; the one made after the loop must still be found.
                 for (int i = 0; i < 3000; ++i) {
                     make(legacy, target::Board::metaClass(), u"board")->destroy();
                 }
                 make(legacy, target::Board::metaClass(), u"Kelvin");
             });
         }},
        {"restore",
         [&] {
             sessionLayer.restore(layers);
             userLayer.restore(layers);
         }},
        {"changes after the restore",
         [&] {
             // The processor is made while the argument is evaluated, so it is in the table before
             // its alias.
             sessionLayer.edit(
                 [&] { aliasIn(session, u"\u212Aelvin", processorIn(session, u"", u"x")); });
         }},
    };
    for (auto const& step : steps) {
        step.change();
        expectTheWalksAnswers(step.name);
    }
}

// A rename must reach both contexts, whichever is asked first: an update that the first lookup
// used up would leave the other with a stale answer.
TEST_F(IdentifierIndexTest, TwoLayersOverOneModelEachSeeEveryChange) {
    auto model = models[0];
    MemoryDataContext other(std::make_pair(model, nullptr));
    auto const cpu = processorIn(model, u"Acme", u"One");
    for (auto const* name : {u"Two", u"Three", u"Four"}) {
        // Both are asked under the current identifier before the rename, so each has answered for
        // a spelling that is about to change.
        EXPECT_EQ(layer(0).getTargetObject(target::Processor::metaClass(), cpu->getId()), cpu);
        EXPECT_EQ(other.getTargetObject(target::Processor::metaClass(), cpu->getId()), cpu);
        // Renamed directly on the object, outside an `edit` of either context. In the first round
        // `Acme->One` becomes `Acme->Two`, then asked for as `acme->Two` and `ACME->Two`.
        cpu->setName(name);
        EXPECT_EQ(
            other.getTargetObject(target::Processor::metaClass(), u"acme->" + std::u16string(name)),
            cpu);
        EXPECT_EQ(layer(0).getTargetObject(target::Processor::metaClass(),
                                           u"ACME->" + std::u16string(name)),
                  cpu);
    }
}

}  // namespace
