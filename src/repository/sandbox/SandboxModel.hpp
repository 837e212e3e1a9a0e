#pragma once

#include <memory>
#include <mutex>

#include "ormel/Model.hpp"
#include "repository/sandbox/ISandboxModel.hpp"

namespace varnock::repository::internal {

// The sandbox over one model. The model takes one writer at a time, and the process-wide sandbox
// is called from many threads without any outer lock, so create, edit, copy and clear take the
// sandbox's own lock. It is recursive: an edit (a creation plug-in in it, say) may create or copy
// again on the same thread.
//
// Its lock is the innermost of the process: it is taken while the repositories' lock or a layer's
// is held (a copy of a stored object, the protected repository's copies of what a get found, host
// code of a predicate or a change callback), so whoever holds it waits for nothing: no repository
// or layer lock, no host machine.
class SandboxModel : public ISandboxModel {
public:
    explicit SandboxModel(ormel::Model const& model);
    ~SandboxModel() override;

    // Raises varnock:Data CannotCreateObject for an abstract class.
    target::Data create(ormel::meta::Class const& cls) override;
    void edit(std::function<void()> const& change) override;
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
