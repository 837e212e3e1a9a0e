#pragma once

// A repository whose installation and user layers live in files, as the process builds them
// (less the read-only wrapper), over a scratch folder.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <boost/uuid/nil_generator.hpp>

#include "errors/Exception.hpp"
#include "ormel/DefaultWorkQueueFactory.hpp"
#include "ormel/Model.hpp"
#include "ormel/ModelConstellation.hpp"
#include "repository/datacontext/ConcurrentDataContext.hpp"
#include "repository/datacontext/MemoryDataContext.hpp"
#include "repository/datacontext/XmlDataContext.hpp"
#include "repository/internal/TargetRepository.hpp"
#include "resource_core/BaseMsgID.hpp"
#include "target/ModelClasses.hpp"
#include "target/Object.hpp"

namespace xmllayers {

namespace fs = std::filesystem;

using varnock::repository::AddOptions;
using varnock::repository::DataSource;
using varnock::repository::RemoveOptions;
using varnock::repository::datacontext::MemoryDataContext;
using varnock::repository::datacontext::XmlDataContext;
using varnock::repository::internal::TargetRepository;
using ConcurrentXml = varnock::repository::datacontext::ConcurrentDataContext<XmlDataContext>;
using ConcurrentMemory = varnock::repository::datacontext::ConcurrentDataContext<MemoryDataContext>;

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "xmlcontext_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no temporary folder");
        }
        root = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    TempFolder(TempFolder const&) = delete;
    TempFolder& operator=(TempFolder const&) = delete;

    std::u16string file(std::u16string const& name) const { return (root / name).u16string(); }

    fs::path root;
};

inline std::string readText(std::u16string const& path) {
    std::ifstream in{fs::path(path), std::ios::binary};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeText(std::u16string const& path, std::string const& text) {
    std::ofstream{fs::path(path), std::ios::binary} << text;
}

inline ormel::Model newModel() {
    target::getModelClasses();
    return ormel::Model::create(boost::uuids::nil_uuid(), ormel::ModelConstellation{},
                                ormel::DefaultWorkQueueFactory{});
}

inline MemoryDataContext::FrozenModel newFrozenModel() {
    auto model = newModel();
    auto freezer = std::make_shared<ormel::Model::Freezer>(model.freeze());
    return {model, freezer};
}

inline std::size_t elementCount(varnock::repository::datacontext::IDataContext const& layer) {
    std::size_t count = 0;
    layer.forEach([&count](target::Object const&) {
        ++count;
        return true;
    });
    return count;
}

// The installation and user layers over their files, the session in memory. Nothing is read
// until restore.
struct XmlLayers {
    XmlLayers(std::u16string const& installPath, std::u16string const& userPath,
              std::shared_ptr<varnock::repository::datacontext::IDataContext> session = nullptr)
        : install(std::make_shared<ConcurrentXml>(
              std::make_shared<XmlDataContext>(newFrozenModel(), installPath))),
          user(std::make_shared<ConcurrentXml>(
              std::make_shared<XmlDataContext>(newFrozenModel(), userPath))) {
        if (!session) {
            session = std::make_shared<ConcurrentMemory>(
                std::make_shared<MemoryDataContext>(newFrozenModel()));
        }
        repository.addDataContext(DataSource::ZorbelInstall, install);
        repository.addDataContext(DataSource::UserInstall, user);
        repository.addDataContext(DataSource::Session, session);
    }

    std::vector<target::Object> add(DataSource source, std::vector<target::Object> const& objects) {
        AddOptions options;
        options.DataSource = source;
        options.SuppressOutput = true;
        return repository.add(objects, options);
    }

    void remove(std::vector<target::Object> objects) {
        RemoveOptions options;
        options.SuppressOutput = true;
        repository.remove(objects, options);
    }

    TargetRepository repository;
    std::shared_ptr<ConcurrentXml> install;
    std::shared_ptr<ConcurrentXml> user;
};

using Argument = resource_core::BaseMsgID::Argument;

struct FileError {
    std::string name;
    std::vector<Argument> arguments;
};

// Runs action, which must fail with a "targetrepository" message.
inline FileError fileErrorOf(std::function<void()> const& action) {
    try {
        action();
    } catch (varnock::repository::IException const& e) {
        auto const& id = e.GetBaseMsgIDObj();
        return {id.messageName(), id.arguments()};
    }
    throw std::logic_error("the action did not fail with a repository message");
}

}  // namespace xmllayers
