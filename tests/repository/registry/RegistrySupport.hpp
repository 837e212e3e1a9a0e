#pragma once

// Support for tests of the process-wide registry. The host locations point into a scratch folder
// for the whole test process (never the user's home); the data files are written there with the
// layers' own writer before the first call of an entry point.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ormel/Model.hpp"
#include "repository/datacontext/ConcurrentDataContext.hpp"
#include "repository/datacontext/XmlDataContext.hpp"
#include "repository/internal/DataContextRegistry.hpp"
#include "repository/internal/TargetRepository.hpp"
#include "resource_core/BaseMsgID.hpp"
#include "services/ZorbelRoot.hpp"
#include "settings/core/PreferencesDirectory.hpp"
#include "support/FrozenModels.hpp"
#include "support/Models.hpp"
#include "support/QuietOptions.hpp"
#include "support/RepositoryFailure.hpp"
#include "support/TempFolder.hpp"
#include "support/TextFiles.hpp"
#include "target/BuildMethod.hpp"
#include "target/Object.hpp"
#include "target/Processor.hpp"

namespace registry {

namespace fs = std::filesystem;

using varnock::repository::DataSource;
using Argument = resource_core::BaseMsgID::Argument;

// The scratch folder of the test process and the two locations the registry reads. Made, and
// the host locations pointed into it, on first use; removed at exit.
class Locations {
public:
    static Locations& get() {
        static Locations instance;
        return instance;
    }

    fs::path root() const { return folder.root / "zorbel"; }
    fs::path preferences() const { return folder.root / "prefs"; }
    fs::path installFile() const { return root() / "toolbox/varnock/data/model/data.xml"; }
    fs::path userFile() const { return preferences() / "Varnock/userregistrations.xml"; }

private:
    Locations() {
        svSetZorbelRoot(root().string());
        settings::core::setPreferencesDirectoryUStr(preferences().u16string());
    }

    support::TempFolder folder{"registry"};
};

using support::make;
using support::newModel;
using support::quietRemove;
using support::quietTo;
using support::readText;
using support::writeText;

// Writes the installation file with the processors named installed, and the user file with the
// processors named registered and one build method "make" for every processor of both files, so
// that the user file refers into the installation file. An empty list writes no file.
inline void writeDataFiles(std::vector<std::u16string> const& installed,
                           std::vector<std::u16string> const& registered) {
    using varnock::repository::datacontext::ConcurrentDataContext;
    using varnock::repository::datacontext::XmlDataContext;
    auto const& locations = Locations::get();
    // Writes over what is there: the layers start empty, the files are not read.
    varnock::repository::internal::TargetRepository writer;
    writer.addDataContext(DataSource::ZorbelInstall,
                          std::make_shared<ConcurrentDataContext<XmlDataContext>>(
                              varnock::repository::internal::makeXmlDataContext(
                                  support::newFrozenModel(), locations.installFile().u16string())));
    writer.addDataContext(DataSource::UserInstall,
                          std::make_shared<ConcurrentDataContext<XmlDataContext>>(
                              varnock::repository::internal::makeXmlDataContext(
                                  support::newFrozenModel(), locations.userFile().u16string())));
    fs::create_directories(locations.installFile().parent_path());
    fs::create_directories(locations.preferences());
    auto const scratch = newModel();
    std::vector<target::Object> processors;
    std::vector<target::Object> installObjects;
    for (auto const& name : installed) {
        installObjects.push_back(make<target::Processor>(scratch, name));
    }
    if (!installObjects.empty()) {
        writer.add(installObjects, quietTo(DataSource::ZorbelInstall));
    }
    processors = installObjects;
    if (registered.empty()) {
        return;
    }
    std::vector<target::Object> userObjects;
    auto method = make<target::BuildMethod>(scratch, u"make");
    for (auto const& name : registered) {
        auto const processor = make<target::Processor>(scratch, name);
        userObjects.push_back(processor);
        processors.push_back(processor);
    }
    for (auto const& processor : processors) {
        method->getSupportedHardwareMutable().append(target::physical::Component(processor));
    }
    userObjects.push_back(method);
    writer.add(userObjects, quietTo(DataSource::UserInstall));
}

using Failure = support::RepositoryFailure;
using support::failureOf;

}  // namespace registry
