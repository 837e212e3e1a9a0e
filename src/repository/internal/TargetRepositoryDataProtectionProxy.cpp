#include "repository/internal/TargetRepositoryDataProtectionProxy.hpp"

#include "varnock/query/ElementQuery.hpp"

#include <utility>

#include "repository/internal/ConcurrentRepository.hpp"
#include "repository/sandbox/ISandboxModel.hpp"

namespace varnock::repository::internal {

TargetRepositoryDataProtectionProxy::TargetRepositoryDataProtectionProxy(
    std::shared_ptr<ITargetRepository> inner, std::shared_ptr<ISandboxModel> sandbox)
    : inner(std::move(inner)),
      sandbox(std::move(sandbox)),
      locking(dynamic_cast<ConcurrentRepository*>(this->inner.get())) {}

TargetRepositoryDataProtectionProxy::~TargetRepositoryDataProtectionProxy() = default;

target::Object TargetRepositoryDataProtectionProxy::copy(target::Object const& object) const {
    if (!object) {
        return object;
    }
    return target::Object(sandbox->copy(object));
}

std::vector<target::Object> TargetRepositoryDataProtectionProxy::copy(
    std::vector<target::Object> const& objects) const {
    std::vector<target::Object> copies;
    copies.reserve(objects.size());
    for (auto const& object : objects) {
        copies.push_back(copy(object));
    }
    return copies;
}

template <class Read>
auto TargetRepositoryDataProtectionProxy::readCopied(Read const& read) const {
    if (locking != nullptr) {
        return locking->whileShared(
            [&](ITargetRepository const& repository) { return copy(read(repository)); });
    }
    return copy(read(static_cast<ITargetRepository const&>(*inner)));
}

target::Data TargetRepositoryDataProtectionProxy::create(ormel::meta::Class const& cls) {
    return inner->create(cls);
}

target::Data TargetRepositoryDataProtectionProxy::create(
    ormel::meta::Class const& cls, std::vector<utilities::types::Variant> const& arguments) {
    return inner->create(cls, arguments);
}

std::vector<target::Object> TargetRepositoryDataProtectionProxy::add(
    std::vector<target::Object> const& objects, AddOptions options) {
    if (locking != nullptr) {
        return locking->whileExclusive(
            [&](ITargetRepository& repository) { return copy(repository.add(objects, options)); });
    }
    return copy(inner->add(objects, options));
}

std::vector<target::Object> TargetRepositoryDataProtectionProxy::get(ormel::meta::Class cls) const {
    return readCopied([&](ITargetRepository const& repository) { return repository.get(cls); });
}

std::vector<target::Object> TargetRepositoryDataProtectionProxy::get(
    query::ElementQuery query) const {
    return readCopied([&](ITargetRepository const& repository) { return repository.get(query); });
}

target::Object TargetRepositoryDataProtectionProxy::get(ormel::meta::Class cls,
                                                        std::u16string id) const {
    return readCopied([&](ITargetRepository const& repository) { return repository.get(cls, id); });
}

std::vector<target::Object> TargetRepositoryDataProtectionProxy::get(
    ormel::meta::Class cls, std::vector<utilities::types::Variant> const& arguments) const {
    return readCopied(
        [&](ITargetRepository const& repository) { return repository.get(cls, arguments); });
}

void TargetRepositoryDataProtectionProxy::remove(std::vector<target::Object>& objects,
                                                 RemoveOptions const& options) {
    inner->remove(objects, options);
}

void TargetRepositoryDataProtectionProxy::remove(std::vector<foundation::utils::Uuid>& ids,
                                                 RemoveOptions const& options) {
    inner->remove(ids, options);
}

void TargetRepositoryDataProtectionProxy::restore() {
    inner->restore();
}

void TargetRepositoryDataProtectionProxy::restore(DataSource source) {
    inner->restore(source);
}

std::unique_ptr<IFileExport> TargetRepositoryDataProtectionProxy::getFileExport(
    FileExportType type) {
    return inner->getFileExport(type);
}

}  // namespace varnock::repository::internal
