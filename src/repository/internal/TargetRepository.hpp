#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "repository/IMultiContextRepository.hpp"

namespace varnock::plugins::creation::service {
class ITargetCreationPluginService;
}

namespace varnock::repository::subscribe {
class IListener;
class ISubscription;
}  // namespace varnock::repository::subscribe

namespace varnock::repository::internal {

class IFileExportFactory;
class ISandboxModel;
class Log;

// The repository proper: holds no objects and takes no lock. It answers every request by walking
// its data contexts in DataSource order. Callers that share it between threads lock around it.
//
// Copies hold their own map of the same context pointers and share the sandbox, the log and the
// creation service (also one made after the copy was taken).
class TargetRepository : public IMultiContextRepository {
public:
    using DataContexts = std::map<DataSource, std::shared_ptr<datacontext::IDataContext>>;
    using CreationPluginService = plugins::creation::service::ITargetCreationPluginService;

    // Over the process-wide sandbox.
    TargetRepository();
    explicit TargetRepository(std::shared_ptr<ISandboxModel> sandbox);
    TargetRepository(TargetRepository const& other);
    TargetRepository& operator=(TargetRepository const& other);
    ~TargetRepository() override;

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

    DataContexts& getDataContexts() { return contexts; }
    DataContexts const& getDataContexts() const { return contexts; }

    // One subscription per context, in DataSource order, released together.
    std::shared_ptr<subscribe::ISubscription> subscribe(
        std::shared_ptr<subscribe::IListener> const& listener);

    void setCreationPluginService(std::shared_ptr<CreationPluginService> service);
    // The stored service, made on first need; at most one is made, also when first calls race.
    std::shared_ptr<CreationPluginService> getCreationPluginService() const;

    std::shared_ptr<Log> const& getLog() const { return log; }

    // What getFileExport makes its jobs with; without one it raises the internal logic error.
    void setFileExportFactory(std::shared_ptr<IFileExportFactory const> factory);

    // A copy whose entry for source is replacement, which must wrap the same innermost context.
    std::unique_ptr<IMultiContextRepository> withContextReplaced(
        DataSource source, std::shared_ptr<datacontext::IDataContext> replacement) const override;

    // Calls the context's remove and drops its results.
    void removeFromContext(DataSource const& source, std::vector<target::Object> const& objects);
    // Moves one promoted object out of its former layer: references to it in every writable
    // layer are pointed at the target layer's instance, then it leaves the former layer.
    void promote(target::Object const& previous, DataSource former, DataSource target);
    // Appends the stored objects associated with the elements, stopping at installation objects
    // and, unless includeHidden, at objects of hidden classes.
    void appendAssociations(std::vector<target::Object>& objects, bool includeHidden) const;

private:
    // Shared between a repository and its copies, so that the service is made once for all.
    struct CreationServiceCell {
        std::mutex mutex;
        std::shared_ptr<CreationPluginService> service;
    };

    DataContexts contexts;
    std::shared_ptr<ISandboxModel> sandbox;
    std::shared_ptr<Log> log;
    std::shared_ptr<CreationServiceCell> creationService;
    std::shared_ptr<IFileExportFactory const> fileExportFactory;
};

}  // namespace varnock::repository::internal
