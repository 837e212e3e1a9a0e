// Deep copy of a processor with its language implementation (the sandbox copy), and the
// comparison the repository makes of a copy with its original.
#include <benchmark/benchmark.h>

#include <memory>

#include <boost/uuid/nil_generator.hpp>

#include "ormel/DefaultWorkQueueFactory.hpp"
#include "ormel/Model.hpp"
#include "ormel/ModelConstellation.hpp"
#include "target/Processor.hpp"
#include "varnock/model/foundation/TargetObjectCopyStrategy.hpp"

namespace {

ormel::Model newModel() {
    return ormel::Model::create(boost::uuids::nil_uuid(), ormel::ModelConstellation{},
                                ormel::WorkQueueFactory(ormel::DefaultWorkQueueFactory{}));
}

// The element is initialised before it is wrapped as H, so callers receive only initialised
// objects.
template <class H>
H make(ormel::Model const& model) {
    ormel::ModelElement element = H::metaClass()->instantiate(model, boost::uuids::nil_uuid());
    element->initialize();
    return H(element);
}

// All values are fixed, so two calls on different models build objects with the same content,
// which EqualToOfACopy relies on.
target::Processor makeProcessor(ormel::Model const& model) {
    auto processor = make<target::Processor>(model);
    processor->setManufacturer(u"Custom Processor");
    processor->setName(u"Host Computer");
    auto li = make<target::LanguageImplementation>(model);
    // The id is read after manufacturer and name are set, so whatever it takes from them is
    // already in place.
    li->setName(processor->getId());
    li->getEnabledParamsMutable().append(u"LargestAtomicInteger");
    // Nothing here creates the data types; they have to exist once make has returned.
    li->getDataTypes()->getInt()->setSize(32);
    processor->getLanguageImplementationsMutable().append(li);
    processor->getAliasListMutable().append(u"Host");
    return processor;
}

// The source is built once and reused as the input of each copy. Making the sandbox model and the
// strategy happens inside the timed loop, so both count towards the figure.
void DeepCopyProcessorWithLanguageImplementation(benchmark::State& state) {
    ormel::Model source = newModel();
    target::Processor const processor = makeProcessor(source);
    for (auto _ : state) {
        // A fresh model per copy, so that the measure does not grow with the sandbox.
        ormel::Model sandbox = newModel();
        // The strategy carries the result of a copy, hence a new one per iteration. It needs its
        // target model before the traversal runs, and the copy is fetched from it afterwards.
        auto strategy = std::make_shared<varnock::model::foundation::TargetObjectCopyStrategy>();
        strategy->setTargetModel(sandbox);
        varnock::model::foundation::TargetObjectTraversal(strategy).execute(processor);
        benchmark::DoNotOptimize(strategy->getObjectCopy());
    }
}
BENCHMARK(DeepCopyProcessorWithLanguageImplementation);

// The two processors are built separately in different models, so neither shares elements with the
// other and the comparison has to go by their content.
void EqualToOfACopy(benchmark::State& state) {
    ormel::Model source = newModel();
    ormel::Model other = newModel();
    target::Processor const a = makeProcessor(source);
    target::Processor const b = makeProcessor(other);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a->equalTo(b));
    }
}
BENCHMARK(EqualToOfACopy);

}  // namespace

BENCHMARK_MAIN();
