#pragma once

// Data files of the generated installation, written once per size with the layers' own writer,
// and a way to run a first use of the process-wide layers in a fresh process.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "persistence/XmlSerializer.hpp"
#include "support/Models.hpp"
#include "support/TargetData.hpp"
#include "support/TempFolder.hpp"

namespace bench {

namespace fs = std::filesystem;

// Runs measure in a child process and gives back the number it wrote; the child starts with the
// parent's memory, but no process-wide layer has been built in the parent.
inline double inChild(std::function<double()> const& measure) {
    int pipe[2];
    if (::pipe(pipe) != 0) {
        throw std::runtime_error("no pipe");
    }
    std::fflush(nullptr);
    pid_t const child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        double value = -1;
        try {
            value = measure();
        } catch (...) {
        }
        auto const written = ::write(pipe[1], &value, sizeof value);
        ::_exit(written == sizeof value ? 0 : 1);
    }
    ::close(pipe[1]);
    double value = -1;
    auto const got = ::read(pipe[0], &value, sizeof value);
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (got != sizeof value || value < 0) {
        throw std::runtime_error("the measuring process failed");
    }
    return value;
}

// A scratch folder for the benchmark process, with the host root of an installation of n
// objects per size and an empty preferences folder. VARNOCK_BENCH_DATA names a folder to keep
// the files in across runs instead (for profiling the reads alone).
class DataFiles {
public:
    static DataFiles& get() {
        static DataFiles instance;
        return instance;
    }

    fs::path root(long n) const { return base() / ("zorbel" + std::to_string(n)); }
    fs::path preferences() const { return base() / "prefs"; }
    fs::path installFile(long n) {
        auto path = root(n) / "toolbox/varnock/data/model/data.xml";
        if (!fs::exists(path)) {
            fs::create_directories(path.parent_path());
            // Written by a child, so that the processes measured later do not start with the
            // heap the generated model leaves behind.
            inChild([&path, n] {
                auto const model = support::newModel();
                fillInstallation(model, n);
                varnock::repository::internal::XmlSerializer(model).serialize(path.u16string());
                return 0.0;
            });
        }
        return path;
    }

private:
    DataFiles() { fs::create_directories(preferences()); }
    fs::path base() const {
        auto const* kept = std::getenv("VARNOCK_BENCH_DATA");
        return kept != nullptr && *kept != 0 ? fs::path(kept) : folder.root;
    }
    support::TempFolder folder{"varnock_bench"};
};

}  // namespace bench
