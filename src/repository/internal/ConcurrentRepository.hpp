#pragma once

#include <memory>
#include <string>
#include <vector>

#include "repository/DeferredWork.hpp"
#include "repository/IMultiContextRepository.hpp"
#include "repository/LockHold.hpp"

namespace varnock::repository::internal {
class IFileExportFactory;
}

namespace varnock::repository {

// What every caller holds: forwards each operation to the inner repository under the lock that
// all repositories of the process share. Gets run together; add, remove, restore and
// addDataContext run alone. The lock is not recursive: a thread that holds it exclusively and asks
// again (a listener calling a repository during an add), or holds it shared and asks for it
// exclusively (a query predicate adding to a repository), gets std::system_error with
// resource_deadlock_would_occur, and the operation is not forwarded (internal::LockHold).
class ConcurrentRepository : public internal::IMultiContextRepository {
public:
    // Over a new TargetRepository.
    ConcurrentRepository();
    explicit ConcurrentRepository(std::unique_ptr<internal::IMultiContextRepository> inner);
    ConcurrentRepository(ConcurrentRepository const&) = delete;
    ConcurrentRepository& operator=(ConcurrentRepository const&) = delete;
    ~ConcurrentRepository() override;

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

    void addDataContext(DataSource const& source,
                        std::shared_ptr<datacontext::IDataContext> context) override;
    bool isReadOnly(DataSource const& source) const override;
    DataSource getDataSource(target::Object const& object) const override;

    // What getFileExport makes its jobs with, over this wrapper; without one it raises the
    // internal logic error.
    void setFileExportFactory(std::shared_ptr<internal::IFileExportFactory const> factory);

    // The lock is not owned and must outlive the wrapper.
    void setDataProtectionProvider(internal::ReaderWriterLock* lock);
    // Raises the internal runtime error when no lock is stored.
    internal::ReaderWriterLock* getDataProtectionProvider() const;

    // Runs work with the inner repository while the lock is held shared, or exclusively, and
    // returns what it returns. Callers that go on reading layer objects after the operation (the
    // data-protection proxy's copies) do it here, since layers change only under this lock.
    template <class Work>
    decltype(auto) whileShared(Work&& work) const {
        internal::LockHold const hold(*getDataProtectionProvider(), internal::LockMode::Shared);
        return work(static_cast<internal::IMultiContextRepository const&>(*inner));
    }
    // Work that listeners defer runs after the lock is released (DeferredWork).
    template <class Work>
    decltype(auto) whileExclusive(Work&& work) {
        DeferredWork::Scope const afterUnlock;
        internal::LockHold const hold(*getDataProtectionProvider(), internal::LockMode::Exclusive);
        return work(*inner);
    }

private:
    std::unique_ptr<internal::IMultiContextRepository> inner;
    internal::ReaderWriterLock* dataProtectionProvider = nullptr;
    std::shared_ptr<internal::IFileExportFactory const> fileExportFactory;
};

}  // namespace varnock::repository
