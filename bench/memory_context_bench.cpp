// What an add into the in-memory layer costs as the layer grows. Every object of an add is first
// looked up by class and identifier in the layer's index, so an add of N objects costs about N
// lookups whatever the size of the layer.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../tests/repository/datacontext/LayeredRepository.hpp"
#include "../tests/repository/datacontext/TestObjects.hpp"
#include "target/LanguageImplementation.hpp"
#include "target/Processor.hpp"

namespace {

using varnock::repository::DataSource;
using varnock::repository::testing::LayeredRepository;
using varnock::repository::testing::Scratch;

std::u16string numbered(char16_t const* prefix, long i) {
    auto text = std::to_string(i);
    return prefix + std::u16string(text.begin(), text.end());
}

// A layer of m processors, each with a language implementation (so about 14 elements each). The
// layer is filled in one edit, without the lookups of an add, so that setting up large layers
// stays cheap.
struct Layer {
    LayeredRepository repository;
    Scratch scratch;

    explicit Layer(long m) {
        auto& session = repository.addLayer(DataSource::Session);
        auto model = repository.modelOf(DataSource::Session);
        session.edit([&] {
            for (long i = 0; i < m; ++i) {
                make(model, numbered(u"Fill ", i));
            }
        });
    }
    target::Object processor(std::u16string const& name) const { return make(scratch.model, name); }

private:
    static target::Object make(ormel::Model const& model, std::u16string const& name) {
        auto create = [&model](ormel::meta::Class const& cls, std::u16string const& objectName) {
            auto element = cls->instantiate(model, boost::uuids::nil_uuid());
            element.getImpl().initialize();
            target::Object object(element);
            object->setName(objectName);
            return object;
        };
        auto p = create(target::Processor::metaClass(), name);
        varnock::repository::testing::addItem(
            p, u"LanguageImplementations",
            create(target::LanguageImplementation::metaClass(), name + u" C"));
        return p;
    }
};

// N = 10 new processors (20 target objects) into a layer of M processors.
void BM_AddTenIntoLayerOfM(benchmark::State& state) {
    auto const m = state.range(0);
    Layer layer(m);
    auto& session = layer.repository.layer(DataSource::Session);
    std::vector<target::Object> batch;
    for (long i = 0; i < 10; ++i) {
        batch.push_back(layer.processor(numbered(u"New ", i)));
    }
    for (auto _ : state) {
        auto results = layer.repository.addTo(DataSource::Session, batch);
        benchmark::DoNotOptimize(results);
        state.PauseTiming();
        std::vector<target::Object> copies;
        for (long i = 0; i < 10; ++i) {
            auto id = numbered(u"New ", i);
            copies.push_back(session.getTargetObject(target::Processor::metaClass(), id));
            copies.push_back(
                session.getTargetObject(target::LanguageImplementation::metaClass(), id + u" C"));
        }
        session.remove(copies);
        state.ResumeTiming();
    }
    state.SetComplexityN(m);
}
BENCHMARK(BM_AddTenIntoLayerOfM)->RangeMultiplier(4)->Range(16, 16384)->Complexity();

// One lookup of the last object of the layer, in another letter case.
void BM_GetTargetObjectInLayerOfM(benchmark::State& state) {
    auto const m = state.range(0);
    Layer layer(m);
    auto& session = layer.repository.layer(DataSource::Session);
    auto const id = numbered(u"FILL ", m - 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(session.getTargetObject(target::Processor::metaClass(), id));
    }
    state.SetComplexityN(m);
}
BENCHMARK(BM_GetTargetObjectInLayerOfM)->RangeMultiplier(4)->Range(16, 16384)->Complexity();

// A walk over every element of the layer.
void BM_ForEachInLayerOfM(benchmark::State& state) {
    auto const m = state.range(0);
    Layer layer(m);
    auto& session = layer.repository.layer(DataSource::Session);
    for (auto _ : state) {
        long count = 0;
        session.forEach([&count](target::Object const&) {
            ++count;
            return true;
        });
        benchmark::DoNotOptimize(count);
    }
    state.SetComplexityN(m);
}
BENCHMARK(BM_ForEachInLayerOfM)->RangeMultiplier(4)->Range(16, 16384)->Complexity();

}  // namespace

BENCHMARK_MAIN();
