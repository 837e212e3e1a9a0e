#pragma once

#include <memory>
#include <mutex>

#include "ormel/Model.hpp"
#include "repository/sandbox/ISandboxModel.hpp"

namespace varnock::repository::internal {

// The sandbox over one model. The model takes one writer at a time, and the process-wide sandbox
// is called from many threads without any outer lock, so create, copy and clear take the
// sandbox's own lock. It is recursive: what a create fills in (a creation plug-in, say) may create
// or copy again on the same thread.
class SandboxModel : public ISandboxModel {
public:
    explicit SandboxModel(ormel::Model const& model);
    ~SandboxModel() override;

    // Raises varnock:Data CannotCreateObject for an abstract class.
    target::Data create(ormel::meta::Class const& cls) override;
    target::Data create(ormel::meta::Class const& cls,
                        std::function<void(target::Data&)> const& fill) override;
    void clear() override;
    target::Data copy(target::Data const& data) override;

private:
    ormel::Model model;
    std::recursive_mutex mutex;
};

// The process-wide sandbox, made on the first call (also when first calls race) and never
// replaced.
std::shared_ptr<ISandboxModel> getSharedSandboxModel();

}  // namespace varnock::repository::internal
