#pragma once

// Support for tests of the process-wide registry. The host locations point into a scratch folder
// for the whole test process (never the user's home); the data files are written there with the
// layers' own writer before the first call of an entry point.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/uuid/nil_generator.hpp>

#include "errors/IException.hpp"
#include "ormel/DefaultWorkQueueFactory.hpp"
#include "ormel/Model.hpp"
#include "ormel/ModelConstellation.hpp"
#include "repository/AddOptions.hpp"
#include "repository/RemoveOptions.hpp"
#include "repository/datacontext/ConcurrentDataContext.hpp"
#include "repository/datacontext/XmlDataContext.hpp"
#include "repository/internal/TargetRepository.hpp"
#include "resource_core/BaseMsgID.hpp"
#include "services/ZorbelRoot.hpp"
#include "settings/core/PreferencesDirectory.hpp"
#include "target/BuildMethod.hpp"
#include "target/ModelClasses.hpp"
#include "target/Object.hpp"
#include "target/Processor.hpp"

namespace registry {

namespace fs = std::filesystem;

using varnock::repository::AddOptions;
using varnock::repository::DataSource;
using varnock::repository::RemoveOptions;
using Argument = resource_core::BaseMsgID::Argument;

// The scratch folder of the test process and the two locations the registry reads. Made, and
// the host locations pointed into it, on first use; removed at exit.
class Locations {
public:
    static Locations& get() {
        static Locations instance;
        return instance;
    }

    fs::path root() const { return folder / "zorbel"; }
    fs::path preferences() const { return folder / "prefs"; }
    fs::path installFile() const { return root() / "toolbox/varnock/data/model/data.xml"; }
    fs::path userFile() const { return preferences() / "Varnock/userregistrations.xml"; }

private:
    Locations() {
        std::string pattern = (fs::temp_directory_path() / "registry_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no temporary folder");
        }
        folder = pattern;
        svSetZorbelRoot(root().string());
        settings::core::setPreferencesDirectoryUStr(preferences().u16string());
    }
    ~Locations() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    fs::path folder;
};

inline void writeText(fs::path const& path, std::string const& text) {
    fs::create_directories(path.parent_path());
    std::ofstream{path, std::ios::binary} << text;
}

inline std::string readText(fs::path const& path) {
    std::ifstream in{path, std::ios::binary};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline ormel::Model newModel() {
    target::getModelClasses();
    return ormel::Model::create(boost::uuids::nil_uuid(), ormel::ModelConstellation{},
                                ormel::DefaultWorkQueueFactory{});
}

template <class H>
H make(ormel::Model const& model, std::u16string const& name) {
    auto element = H::metaClass()->instantiate(model, boost::uuids::nil_uuid());
    element->initialize();
    target::Object(element)->setName(name);
    return H(element);
}

inline AddOptions quietTo(DataSource source) {
    AddOptions options;
    options.DataSource = source;
    options.SuppressOutput = true;
    return options;
}

inline RemoveOptions quietRemove() {
    RemoveOptions options;
    options.SuppressOutput = true;
    return options;
}

// Writes the installation file with the processors named installed, and the user file with the
// processors named registered and one build method "make" for every processor of both files, so
// that the user file refers into the installation file. An empty list writes no file.
inline void writeDataFiles(std::vector<std::u16string> const& installed,
                           std::vector<std::u16string> const& registered) {
    using varnock::repository::datacontext::ConcurrentDataContext;
    using varnock::repository::datacontext::MemoryDataContext;
    using varnock::repository::datacontext::XmlDataContext;
    auto const& locations = Locations::get();
    auto const frozen = [] {
        auto model = newModel();
        return MemoryDataContext::FrozenModel{
            model, std::make_shared<ormel::Model::Freezer>(model.freeze())};
    };
    // Writes over what is there: the layers start empty, the files are not read.
    varnock::repository::internal::TargetRepository writer;
    writer.addDataContext(
        DataSource::ZorbelInstall,
        std::make_shared<ConcurrentDataContext<XmlDataContext>>(
            std::make_shared<XmlDataContext>(frozen(), locations.installFile().u16string())));
    writer.addDataContext(
        DataSource::UserInstall,
        std::make_shared<ConcurrentDataContext<XmlDataContext>>(
            std::make_shared<XmlDataContext>(frozen(), locations.userFile().u16string())));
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

struct Failure {
    std::string catalog;
    std::string name;
    std::vector<Argument> arguments;
};

// Runs action, which must fail with a "targetrepository" message.
inline Failure failureOf(std::function<void()> const& action) {
    try {
        action();
    } catch (varnock::repository::IException const& e) {
        auto const& id = e.GetBaseMsgIDObj();
        return {id.catalog(), id.messageName(), id.arguments()};
    }
    throw std::logic_error("the action did not fail with a repository message");
}

}  // namespace registry
