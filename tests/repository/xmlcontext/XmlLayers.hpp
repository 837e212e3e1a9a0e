/*
 * Builds a TargetRepository over three layers: an installation and a user layer backed by one file
 * each, and a session layer that the caller may supply. The constructor wires the layers in. Tests
 * then change objects through add and remove, which run the repository's own calls with quiet
 * options, or look at a file layer directly through the install and user handles, for instance
 * with elementCount.
 */
#pragma once

// A repository whose installation and user layers live in files, as the process builds them
// (less the read-only wrapper), over a scratch folder.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "repository/datacontext/ConcurrentDataContext.hpp"
#include "repository/datacontext/MemoryDataContext.hpp"
#include "repository/datacontext/XmlDataContext.hpp"
#include "repository/internal/DataContextRegistry.hpp"
#include "repository/internal/TargetRepository.hpp"
#include "resource_core/BaseMsgID.hpp"
#include "support/FrozenModels.hpp"
#include "support/Models.hpp"
#include "support/QuietOptions.hpp"
#include "support/RepositoryFailure.hpp"
#include "support/TempFolder.hpp"
#include "support/TextFiles.hpp"
#include "target/Object.hpp"
#include "varnock/errors/Exception.hpp"

namespace xmllayers {

namespace fs = std::filesystem;

using varnock::repository::DataSource;
using varnock::repository::datacontext::MemoryDataContext;
using varnock::repository::datacontext::XmlDataContext;
using varnock::repository::internal::TargetRepository;
using ConcurrentXml = varnock::repository::datacontext::ConcurrentDataContext<XmlDataContext>;
using ConcurrentMemory = varnock::repository::datacontext::ConcurrentDataContext<MemoryDataContext>;

using support::newFrozenModel;
using support::newModel;
using support::readText;
using support::TempFolder;
using support::writeText;

inline std::size_t elementCount(varnock::repository::datacontext::IDataContext const& layer) {
    std::size_t count = 0;
    // Returning true asks the walk to go on; the count is the layer's size only because no object
    // ends the walk early.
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
              varnock::repository::internal::makeXmlDataContext(newFrozenModel(), installPath))),
          user(std::make_shared<ConcurrentXml>(
              varnock::repository::internal::makeXmlDataContext(newFrozenModel(), userPath))) {
        // Without a caller's session, the layer is a new memory context over a frozen model of its
        // own. A session passed in is used as it is, so the caller can keep a handle to it.
        if (!session) {
            session = std::make_shared<ConcurrentMemory>(
                std::make_shared<MemoryDataContext>(newFrozenModel()));
        }
        repository.addDataContext(DataSource::ZorbelInstall, install);
        repository.addDataContext(DataSource::UserInstall, user);
        repository.addDataContext(DataSource::Session, session);
    }

    std::vector<target::Object> add(DataSource source, std::vector<target::Object> const& objects) {
        return repository.add(objects, support::quietTo(source));
    }

    // The list is taken by value, so the caller's own vector stays as it was whatever the
    // repository does with its argument.
    void remove(std::vector<target::Object> objects) {
        repository.remove(objects, support::quietRemove());
    }

    TargetRepository repository;
    // The same objects that the repository was given as layers, kept under their concrete type.
    std::shared_ptr<ConcurrentXml> install;
    std::shared_ptr<ConcurrentXml> user;
};

using Argument = resource_core::BaseMsgID::Argument;
using support::failureOf;

}  // namespace xmllayers
