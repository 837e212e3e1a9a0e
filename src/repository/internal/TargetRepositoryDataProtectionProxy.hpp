#pragma once

#include <memory>
#include <string>
#include <vector>

#include "varnock/repository/ITargetRepository.hpp"

namespace varnock::repository {
class ConcurrentRepository;
}

namespace varnock::repository::internal {

class ISandboxModel;

// Makes sure its caller never holds an object that lives in a layer: every object it hands out
// is a copy in the sandbox, which the caller may change freely. The layers change only through
// add and remove.
//
// Over a ConcurrentRepository the copies are made while its lock is still held, because a layer
// model admits no reader while another thread writes to it.
class TargetRepositoryDataProtectionProxy : public ITargetRepository {
public:
    TargetRepositoryDataProtectionProxy(std::shared_ptr<ITargetRepository> inner,
                                        std::shared_ptr<ISandboxModel> sandbox);
    ~TargetRepositoryDataProtectionProxy() override;

    // The new sandbox object itself.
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
    // The inner repository's job, which reads the layers itself.
    std::unique_ptr<IFileExport> getFileExport(FileExportType type) override;

private:
    target::Object copy(target::Object const& object) const;
    std::vector<target::Object> copy(std::vector<target::Object> const& objects) const;

    // Runs read on the inner repository and copies its result, under the inner lock when there
    // is one.
    template <class Read>
    auto readCopied(Read const& read) const;

    // Declared in this order so that the sandbox is released before the inner repository.
    std::shared_ptr<ITargetRepository> inner;
    std::shared_ptr<ISandboxModel> sandbox;
    // inner as the locking wrapper, or null when it is another repository.
    ConcurrentRepository* locking;
};

}  // namespace varnock::repository::internal
