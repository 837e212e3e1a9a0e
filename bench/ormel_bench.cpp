// Hot paths of the modelling framework: reflective reads, property lookup
// by name, element creation.

#include <benchmark/benchmark.h>

#include <string>

#include "ormel/ormel.hpp"

namespace {

using namespace ormel;
using meta::PrimitiveKind;
constexpr auto PUBLIC = ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS;

struct Sample {
    meta::Class cls;
    meta::Property integer;
    meta::Property text;
    meta::Property texts;
    meta::Property ref;
};

Sample const& sample() {
    static Sample const s = [] {
        Sample r;
        r.cls = meta::Class::create({u"bench.Sample", {}, false, false, {}});
        auto add = [&](std::u16string name, meta::Type type, std::uint32_t upper) {
            meta::PropertySpec spec;
            spec.name = std::move(name);
            spec.type = std::move(type);
            spec.upper = upper;
            return r.cls->addProperty(spec);
        };
        // A class about the size of the larger target classes.
        for (int i = 0; i < 16; ++i) {
            add(u"Filler" + std::u16string(1, static_cast<char16_t>(u'A' + i)),
                meta::MetaRegistry::getPrimitiveType(PrimitiveKind::Integer), 1);
        }
        r.integer =
            add(u"WordSize", meta::MetaRegistry::getPrimitiveType(PrimitiveKind::Integer), 1);
        r.text = add(u"Name", meta::MetaRegistry::getPrimitiveType(PrimitiveKind::String), 1);
        r.texts = add(u"AliasList", meta::MetaRegistry::getPrimitiveType(PrimitiveKind::String),
                      meta::unbounded);
        r.ref = add(u"For", r.cls, 1);
        return r;
    }();
    return s;
}

Model newModel() {
    return Model::create({}, ModelConstellation{}, DefaultWorkQueueFactory{});
}

void BM_ReflectiveGetInteger(benchmark::State& state) {
    auto const& s = sample();
    auto m = newModel();
    auto e = s.cls->instantiate(m, {});
    e->set(s.integer, Value::create(s.integer->getType(), 64), PUBLIC);
    for (auto _ : state) {
        Value v = e->get(s.integer, PUBLIC);
        benchmark::DoNotOptimize(v.getValue<int>());
    }
}
BENCHMARK(BM_ReflectiveGetInteger);

void BM_ReflectiveGetString(benchmark::State& state) {
    auto const& s = sample();
    auto m = newModel();
    auto e = s.cls->instantiate(m, {});
    e->set(s.text, Value::create(s.text->getType(), u"Generic->x86-64 (Linux)"), PUBLIC);
    for (auto _ : state) {
        Value v = e->get(s.text, PUBLIC);
        benchmark::DoNotOptimize(v.getDatum());
    }
}
BENCHMARK(BM_ReflectiveGetString);

void BM_ReflectiveGetReference(benchmark::State& state) {
    auto const& s = sample();
    auto m = newModel();
    auto e = s.cls->instantiate(m, {});
    e->set(s.ref, Value::createElement(e, s.cls), PUBLIC);
    for (auto _ : state) {
        Value v = e->get(s.ref, PUBLIC);
        benchmark::DoNotOptimize(v.getValue<ModelElement>());
    }
}
BENCHMARK(BM_ReflectiveGetReference);

void BM_ReflectiveGetCollection(benchmark::State& state) {
    auto const& s = sample();
    auto m = newModel();
    auto e = s.cls->instantiate(m, {});
    for (auto _ : state) {
        Value v = e->get(s.texts, PUBLIC);
        benchmark::DoNotOptimize(v.getPrimitiveSequence<std::u16string>());
    }
}
BENCHMARK(BM_ReflectiveGetCollection);

void BM_PropertyLookupByName(benchmark::State& state) {
    auto const& s = sample();
    std::u16string const names[] = {u"Name", u"WordSize", u"FillerH", u"For"};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.cls->findPropertyImpl(names[i++ & 3U]));
    }
}
BENCHMARK(BM_PropertyLookupByName);

// Models are replaced every 10000 elements (untimed), so that the figure is
// the creation and not the growth of one huge table.
void BM_ElementCreation(benchmark::State& state) {
    auto const& s = sample();
    auto m = newModel();
    int made = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.cls->instantiate(m, {}).get());
        if (++made == 10000) {
            state.PauseTiming();
            m = newModel();
            made = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_ElementCreation);

// Creation and initialisation inside transactions of 100 elements each,
// committed, into a fresh model each time (untimed).
void BM_ElementCreationInTransaction(benchmark::State& state) {
    auto const& s = sample();
    for (auto _ : state) {
        state.PauseTiming();
        auto m = newModel();
        state.ResumeTiming();
        auto t = m->beginTransaction(true);
        for (int i = 0; i < 100; ++i) {
            s.cls->instantiate(m, {})->initialize();
        }
        benchmark::DoNotOptimize(t->commit());
        state.PauseTiming();
        t.reset();
        m = Model();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_ElementCreationInTransaction);

}  // namespace

BENCHMARK_MAIN();
