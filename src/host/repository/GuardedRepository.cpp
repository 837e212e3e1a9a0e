/*
 * Forwards repository calls to an inner repository, with a check in front of those that change it.
 * The add, remove and restore methods first call refuseExclusive, which throws if the change must
 * be refused, so the inner call is then not made. The create, get and getFileExport methods go
 * straight through.
 */
#include "host/repository/GuardedRepository.hpp"

#include "host/repository/HostCodeForRepository.hpp"

namespace varnock::repository::internal::kx {

target::Data GuardedRepository::create(ormel::meta::Class const& cls) {
    return inner->create(cls);
}

target::Data GuardedRepository::create(ormel::meta::Class const& cls,
                                       std::vector<utilities::types::Variant> const& arguments) {
    return inner->create(cls, arguments);
}

std::vector<target::Object> GuardedRepository::add(std::vector<target::Object> const& objects,
                                                   AddOptions options) {
    // Must stay ahead of the inner call: a change made for a waiting thread would itself wait for
    // the lock that thread holds, and neither could go on.
    HostCodeForRepository::refuseExclusive();
    return inner->add(objects, options);
}

std::vector<target::Object> GuardedRepository::get(ormel::meta::Class cls) const {
    return inner->get(std::move(cls));
}

std::vector<target::Object> GuardedRepository::get(query::ElementQuery query) const {
    return inner->get(std::move(query));
}

target::Object GuardedRepository::get(ormel::meta::Class cls, std::u16string id) const {
    return inner->get(std::move(cls), std::move(id));
}

std::vector<target::Object> GuardedRepository::get(
    ormel::meta::Class cls, std::vector<utilities::types::Variant> const& arguments) const {
    return inner->get(std::move(cls), arguments);
}

// The list is passed on by non-const reference, so the caller sees what the inner repository does
// to it; after a refusal it is unchanged.
void GuardedRepository::remove(std::vector<target::Object>& objects, RemoveOptions const& options) {
    HostCodeForRepository::refuseExclusive();
    inner->remove(objects, options);
}

void GuardedRepository::remove(std::vector<foundation::utils::Uuid>& ids,
                               RemoveOptions const& options) {
    HostCodeForRepository::refuseExclusive();
    inner->remove(ids, options);
}

void GuardedRepository::restore() {
    HostCodeForRepository::refuseExclusive();
    inner->restore();
}

void GuardedRepository::restore(DataSource source) {
    HostCodeForRepository::refuseExclusive();
    inner->restore(source);
}

// The caller owns the returned job, which the inner repository makes.
std::unique_ptr<IFileExport> GuardedRepository::getFileExport(FileExportType type) {
    return inner->getFileExport(type);
}

}  // namespace varnock::repository::internal::kx
