#pragma once

#include <memory>
#include <string>
#include <vector>

#include "varnock/query/ElementQuery.hpp"
#include "varnock/repository/ITargetRepository.hpp"

namespace varnock::repository::internal::kx {

// The repository as host code reaches it. Host code that the virtual machine runs for a predicate
// or a change callback acts for a thread that holds the repositories' lock and waits for it, so a
// change it asks for is refused with std::system_error (resource_deadlock_would_occur) before the
// repository is touched, on whatever thread the machine runs it. Reads pass.
class GuardedRepository : public ITargetRepository {
public:
    explicit GuardedRepository(std::shared_ptr<ITargetRepository> inner)
        : inner(std::move(inner)) {}

    target::Data create(ormel::meta::Class const& cls) override;
    target::Data create(ormel::meta::Class const& cls,
                        std::vector<utilities::types::Variant> const& arguments) override;
    std::vector<target::Object> add(std::vector<target::Object> const& objects,
                                    AddOptions options) override;
    std::vector<target::Object> get(ormel::meta::Class cls) const override;
    std::vector<target::Object> get(query::ElementQuery query) const override;
    target::Object get(ormel::meta::Class cls, std::u16string id) const override;
    std::vector<target::Object> get(
        ormel::meta::Class cls,
        std::vector<utilities::types::Variant> const& arguments) const override;
    void remove(std::vector<target::Object>& objects, RemoveOptions const& options) override;
    void remove(std::vector<foundation::utils::Uuid>& ids, RemoveOptions const& options) override;
    void restore() override;
    void restore(DataSource source) override;
    std::unique_ptr<IFileExport> getFileExport(FileExportType type) override;

private:
    std::shared_ptr<ITargetRepository> inner;
};

}  // namespace varnock::repository::internal::kx
