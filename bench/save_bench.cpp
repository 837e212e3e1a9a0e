// Saving the user layer: the layer's writer over a model of n objects, against pugixml saving an
// equal document (the one the writer wrote, parsed back) with the same indentation, and against
// that save followed by an fsync (the layer's save syncs its new file before putting it in place).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <pugixml.hpp>

#include "persistence/XmlSerializer.hpp"
#include "support/Models.hpp"
#include "support/Ratios.hpp"
#include "support/TargetData.hpp"
#include "support/TempFolder.hpp"

namespace {

void BM_SaveUserLayer(benchmark::State& state) {
    support::TempFolder folder("varnock_bench_save");
    auto const model = support::newModel();
    bench::fillInstallation(model, state.range(0));
    varnock::repository::internal::XmlSerializer serializer(model);
    auto const path = folder.file("userregistrations.xml");
    for (auto _ : state) {
        serializer.serialize(path);
    }
}

// pugixml saving the document the layer's writer wrote, parsed back; with synced, each save is
// also synced to the disk, as durable as the layer's save is.
void pugixmlSave(benchmark::State& state, bool synced) {
    support::TempFolder folder("varnock_bench_save");
    auto const model = support::newModel();
    bench::fillInstallation(model, state.range(0));
    auto const path = folder.root / "written.xml";
    varnock::repository::internal::XmlSerializer(model).serialize(path.u16string());
    pugi::xml_document document;
    if (!document.load_file(path.c_str())) {
        state.SkipWithError("pugixml could not parse the file");
        return;
    }
    auto const copy = folder.root / "copy.xml";
    for (auto _ : state) {
        benchmark::DoNotOptimize(document.save_file(copy.c_str(), "  ", pugi::format_indent));
        if (!synced) {
            continue;
        }
        int const fd = ::open(copy.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) {
            state.SkipWithError("cannot sync the file");
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void BM_PugixmlSave(benchmark::State& state) {
    pugixmlSave(state, false);
}

void BM_PugixmlSaveSynced(benchmark::State& state) {
    pugixmlSave(state, true);
}

BENCHMARK(BM_SaveUserLayer)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlSave)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlSaveSynced)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<bench::Ratio> ratios;
    for (auto const* size : {"1000", "10000", "100000"}) {
        ratios.push_back({std::string("saving the user layer / pugixml save, ") + size,
                          std::string("BM_SaveUserLayer/") + size,
                          std::string("BM_PugixmlSave/") + size, 3});
    }
    // The layer's save replaces its file whole and durably: beside a save that syncs as well.
    for (auto const* size : {"1000", "10000", "100000"}) {
        ratios.push_back({std::string("saving the user layer / pugixml save + fsync, ") + size,
                          std::string("BM_SaveUserLayer/") + size,
                          std::string("BM_PugixmlSaveSynced/") + size, 3});
    }
    return bench::runAndPrint(argc, argv, ratios);
}
