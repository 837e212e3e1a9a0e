/*
 * Creates, edits, copies and clears objects in one model, with each access to that model made
 * under the recursive mutex. The process shares one instance through getSharedSandboxModel, so its
 * callers share the model and the lock too.
 */
#include "repository/sandbox/SandboxModel.hpp"

#include <functional>
#include <utility>

#include <boost/uuid/nil_generator.hpp>

#include "errors/Raise.hpp"
#include "ormel/DefaultWorkQueueFactory.hpp"
#include "ormel/ModelConstellation.hpp"
#include "target/Object.hpp"
#include "varnock/errors/DataMessages.hpp"
#include "varnock/model/foundation/TargetObjectCopyStrategy.hpp"
#include "varnock/model/foundation/TargetObjectTraversal.hpp"

namespace varnock::repository::internal {

namespace {

// Elements held only by the model's table, the list being walked and the handle that asks.
constexpr std::uint32_t unheldReferenceCount = 3;

}  // namespace

SandboxModel::SandboxModel(ormel::Model const& model) : model(model) {}

SandboxModel::~SandboxModel() = default;

target::Data SandboxModel::create(ormel::meta::Class const& cls) {
    auto const& impl = cls.getImpl();
    // Needs only the class, so an abstract one is refused before the lock is taken and before the
    // model is touched.
    if (impl.isAbstract()) {
        raise<varnock::Data::CannotCreateObject>(impl.getQualifiedName());
    }
    std::lock_guard lock(mutex);
    target::Data object(impl.instantiate(model, boost::uuids::nil_uuid()));
    // Initialised while the lock is still held, so no other sandbox call meets the object half
    // made.
    object.ormel::ModelElement::getImpl().initialize();
    return object;
}

// If change throws, the lock is released and the exception passes on; what change had already done
// is not undone.
void SandboxModel::edit(std::function<void()> const& change) {
    std::lock_guard lock(mutex);
    change();
}

void SandboxModel::clear() {
    std::lock_guard lock(mutex);
    for (auto const& element : model->getTopLevelElements()) {
        target::Object held(element);
        // A count of 3 means nobody outside holds the element and it is destroyed; one more handle
        // elsewhere makes 4 and it stays.
        if (held.ormel::ModelElement::getImpl().getReferenceCount() <= unheldReferenceCount) {
            held.ormel::ModelElement::getImpl().destroy();
        }
    }
}

target::Data SandboxModel::copy(target::Data const& data) {
    // A new strategy for each call, so no copy state carries over. It gets its target model before
    // the traversal runs and is asked for the copy afterwards.
    auto strategy = std::make_shared<model::foundation::TargetObjectCopyStrategy>();
    std::lock_guard lock(mutex);
    strategy->setTargetModel(model);
    model::foundation::TargetObjectTraversal traversal(strategy);
    traversal.execute(data);
    return strategy->getObjectCopy();
}

// If making the model throws, the static stays uninitialised and the next call tries again.
std::shared_ptr<ISandboxModel> getSharedSandboxModel() {
    // A function-local static: made once, also when first calls race.
    static std::shared_ptr<ISandboxModel> const shared = [] {
        auto model = ormel::Model::create(boost::uuids::nil_uuid(), ormel::ModelConstellation{},
                                          std::function(ormel::DefaultWorkQueueFactory{}));
        return std::shared_ptr<ISandboxModel>(std::make_shared<SandboxModel>(model));
    }();
    return shared;
}

}  // namespace varnock::repository::internal
