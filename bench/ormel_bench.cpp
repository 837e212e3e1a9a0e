// Hot paths of the modelling framework: reflective reads, property lookup
// by name, element creation, emptying a model one element at a time, and
// appending to unique reference collections.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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
            meta::PropertyDefinition definition;
            definition.name = std::move(name);
            definition.type = std::move(type);
            definition.upper = upper;
            return r.cls->addProperty(definition);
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

// A linked class for the structural benchmarks: every node refers to its
// neighbours through a single reference, a sequence and a unique set, and
// contains one leaf.
struct Graph {
    meta::Class node;
    meta::Class leaf;
    meta::Property next;
    meta::Property links;
    meta::Property members;
    meta::Property leaves;
};

Graph const& graph() {
    static Graph const g = [] {
        Graph r;
        r.node = meta::Class::create({u"bench.Node", {}, false, false, {}});
        r.leaf = meta::Class::create({u"bench.Leaf", {}, false, false, {}});
        auto add = [&](std::u16string name, meta::Type type, std::uint32_t upper, bool unique,
                       bool composite) {
            meta::PropertyDefinition definition;
            definition.name = std::move(name);
            definition.type = std::move(type);
            definition.upper = upper;
            definition.isUnique = unique;
            definition.isComposite = composite;
            return r.node->addProperty(definition);
        };
        r.next = add(u"Next", r.node, 1, false, false);
        r.links = add(u"Links", r.node, meta::unbounded, false, false);
        r.members = add(u"Members", r.node, meta::unbounded, true, false);
        r.leaves = add(u"Leaves", r.leaf, meta::unbounded, false, true);
        return r;
    }();
    return g;
}

// n top-level nodes, each referring to the next one and (through its
// collections) to the two after it, each with one leaf: 2n elements.
std::vector<ModelElement> populate(Model const& m, std::int64_t n) {
    auto const& g = graph();
    std::vector<ModelElement> nodes;
    nodes.reserve(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        nodes.push_back(g.node->instantiate(m, {}));
        nodes.back()->getReferences(g.leaves).add(g.leaf->instantiate(m, {}));
    }
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        auto const& a = nodes[(i + 1) % nodes.size()];
        auto const& b = nodes[(i + 2) % nodes.size()];
        nodes[i]->setSingle(g.next, a);
        nodes[i]->getReferences(g.links).add(a);
        nodes[i]->getReferences(g.links).add(b);
        nodes[i]->getReferences(g.members).add(b);
    }
    return nodes;
}

// What a layer's restore does: every top-level element destroyed one by one
// in one transaction. Time per element should not grow with the model.
void destroyEveryTopLevelElement(benchmark::State& state, bool commit) {
    for (auto _ : state) {
        state.PauseTiming();
        auto m = newModel();
        (void)populate(m, state.range(0));
        state.ResumeTiming();
        {
            auto t = m->beginTransaction(true);
            for (auto const& e : m->getTopLevelElements()) {
                e->destroy();
            }
            if (commit) {
                benchmark::DoNotOptimize(t->commit());
            }
        }  // rolled back here unless committed
        state.PauseTiming();
        if (m->getElementCount() != (commit ? 0U : 2U * static_cast<std::size_t>(state.range(0)))) {
            state.SkipWithError("the model was not emptied (or not restored)");
        }
        m = Model();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void BM_DestroyEveryTopLevelElement(benchmark::State& state) {
    destroyEveryTopLevelElement(state, true);
}
BENCHMARK(BM_DestroyEveryTopLevelElement)
    ->RangeMultiplier(4)
    ->Range(1 << 8, 1 << 16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// The same, rolled back: the destroyed elements come back with their
// references.
void BM_DestroyEveryTopLevelElementRolledBack(benchmark::State& state) {
    destroyEveryTopLevelElement(state, false);
}
BENCHMARK(BM_DestroyEveryTopLevelElementRolledBack)
    ->RangeMultiplier(4)
    ->Range(1 << 8, 1 << 16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// Appending n distinct elements to a collection, one by one. Time per
// append should not grow with the collection; the plain sequence, which
// checks nothing, is the reference for the unique one.
void appendDistinct(benchmark::State& state, meta::Property const& property) {
    auto const& g = graph();
    auto m = newModel();
    auto owner = g.node->instantiate(m, {});
    std::vector<ModelElement> items;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        items.push_back(g.node->instantiate(m, {}));
    }
    auto& collection = owner->getReferences(property);
    for (auto _ : state) {
        for (auto const& item : items) {
            collection.add(item);
        }
        state.PauseTiming();
        if (collection.size() != items.size()) {
            state.SkipWithError("the collection lost or repeated an item");
        }
        collection.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void BM_UniqueReferenceAppend(benchmark::State& state) {
    appendDistinct(state, graph().members);
}
BENCHMARK(BM_UniqueReferenceAppend)
    ->RangeMultiplier(4)
    ->Range(1 << 8, 1 << 16)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

void BM_ReferenceAppend(benchmark::State& state) {
    appendDistinct(state, graph().links);
}
BENCHMARK(BM_ReferenceAppend)
    ->RangeMultiplier(4)
    ->Range(1 << 8, 1 << 16)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
