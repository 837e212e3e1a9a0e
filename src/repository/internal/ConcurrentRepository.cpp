/*
 * Turns repository calls into the same calls on the inner repository, made inside whileShared for
 * lookups and inside whileExclusive for changes. Both templates fetch the lock through
 * getDataProtectionProvider, so setDataProtectionProvider has to run before the first locked call.
 * create, isReadOnly and getFileExport take no repository lock themselves. Errors raised by the
 * inner repository pass through to the caller.
 */
#include "repository/internal/ConcurrentRepository.hpp"

#include "varnock/query/ElementQuery.hpp"

#include <stdexcept>
#include <utility>

#include "errors/InternalErrors.hpp"
#include "errors/Raise.hpp"
#include "repository/IFileExportFactory.hpp"
#include "repository/datacontext/IDataContext.hpp"
#include "repository/internal/TargetRepository.hpp"

namespace varnock::repository {

using internal::IMultiContextRepository;

ConcurrentRepository::ConcurrentRepository()
    : ConcurrentRepository(std::make_unique<internal::TargetRepository>()) {}

ConcurrentRepository::ConcurrentRepository(std::unique_ptr<IMultiContextRepository> inner)
    : inner(std::move(inner)) {}

ConcurrentRepository::~ConcurrentRepository() = default;

// The pointer is stored without synchronisation, so it has to be set before other threads use the
// repository. Even addDataContext needs it, because that call runs exclusively.
void ConcurrentRepository::setDataProtectionProvider(internal::ReaderWriterLock* lock) {
    dataProtectionProvider = lock;
}

internal::ReaderWriterLock* ConcurrentRepository::getDataProtectionProvider() const {
    // whileShared and whileExclusive come through here before locking, so a missing lock stops an
    // operation before the inner repository is touched.
    if (dataProtectionProvider == nullptr) {
        raiseInternal<std::runtime_error>(internal_errors::NoDataProtectionProvider);
    }
    return dataProtectionProvider;
}

// Neither create needs the repositories' lock: each is one change of the sandbox under the
// sandbox's own lock, and a copy of a stored object reads it under its layer's lock, taken before
// the sandbox's.
target::Data ConcurrentRepository::create(ormel::meta::Class const& cls) {
    return inner->create(cls);
}

target::Data ConcurrentRepository::create(ormel::meta::Class const& cls,
                                          std::vector<utilities::types::Variant> const& arguments) {
    return inner->create(cls, arguments);
}

std::vector<target::Object> ConcurrentRepository::add(std::vector<target::Object> const& objects,
                                                      AddOptions options) {
    // Capturing the parameters by reference works because whileExclusive runs the lambda before it
    // returns.
    return whileExclusive(
        [&](IMultiContextRepository& repository) { return repository.add(objects, options); });
}

std::vector<target::Object> ConcurrentRepository::get(ormel::meta::Class cls) const {
    // cls can be moved out because the work runs once. The hold covers the search alone: a caller
    // that goes on reading the returned objects under the lock has to do the whole job inside
    // whileShared.
    return whileShared(
        [&](IMultiContextRepository const& repository) { return repository.get(std::move(cls)); });
}

std::vector<target::Object> ConcurrentRepository::get(query::ElementQuery query) const {
    return whileShared([&](IMultiContextRepository const& repository) {
        return repository.get(std::move(query));
    });
}

target::Object ConcurrentRepository::get(ormel::meta::Class cls, std::u16string id) const {
    return whileShared([&](IMultiContextRepository const& repository) {
        return repository.get(std::move(cls), std::move(id));
    });
}

std::vector<target::Object> ConcurrentRepository::get(
    ormel::meta::Class cls, std::vector<utilities::types::Variant> const& arguments) const {
    return whileShared([&](IMultiContextRepository const& repository) {
        return repository.get(std::move(cls), arguments);
    });
}

void ConcurrentRepository::remove(std::vector<target::Object>& objects,
                                  RemoveOptions const& options) {
    // The caller's own vector is handed on: with IncludeAssociations set, TargetRepository appends
    // the associated objects to it.
    whileExclusive(
        [&](IMultiContextRepository& repository) { repository.remove(objects, options); });
}

void ConcurrentRepository::remove(std::vector<foundation::utils::Uuid>& ids,
                                  RemoveOptions const& options) {
    whileExclusive([&](IMultiContextRepository& repository) { repository.remove(ids, options); });
}

void ConcurrentRepository::restore() {
    // One exclusive hold spans the reload of all layers, so no locked lookup sees some layers
    // restored and others not yet.
    whileExclusive([](IMultiContextRepository& repository) { repository.restore(); });
}

void ConcurrentRepository::restore(DataSource source) {
    whileExclusive([&](IMultiContextRepository& repository) { repository.restore(source); });
}

std::unique_ptr<IFileExport> ConcurrentRepository::getFileExport(FileExportType type) {
    // Other types get null before the factory is looked at, so callers must test the result, and a
    // missing factory matters only for Zorbel.
    if (type != FileExportType::Zorbel) {
        return nullptr;
    }
    if (fileExportFactory == nullptr) {
        raiseInternal<std::logic_error>(internal_errors::NoFileExportFactory);
    }
    // Over this wrapper, not the inner repository, so that every lookup of a run locks.
    return fileExportFactory->create(type, this);
}

void ConcurrentRepository::setFileExportFactory(
    std::shared_ptr<internal::IFileExportFactory const> factory) {
    fileExportFactory = std::move(factory);
}

void ConcurrentRepository::addDataContext(DataSource const& source,
                                          std::shared_ptr<datacontext::IDataContext> context) {
    // A TargetRepository inside refuses a context that does not report itself thread-safe, and
    // replaces the layer already stored for the same source.
    whileExclusive([&](IMultiContextRepository& repository) {
        repository.addDataContext(source, std::move(context));
    });
}

// The inner map does not change once the repository is handed out, and a layer's read-only mark
// never changes.
bool ConcurrentRepository::isReadOnly(DataSource const& source) const {
    return inner->isReadOnly(source);
}

DataSource ConcurrentRepository::getDataSource(target::Object const& object) const {
    // The search goes through the layers, so it needs the shared hold, unlike isReadOnly.
    // TargetRepository raises when no layer contains the object.
    return whileShared([&](IMultiContextRepository const& repository) {
        return repository.getDataSource(object);
    });
}

}  // namespace varnock::repository
