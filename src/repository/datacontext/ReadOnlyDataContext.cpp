#include "repository/datacontext/ReadOnlyDataContext.hpp"

#include "repository/strategies/FindReferencesStrategy.hpp"
#include "varnock/errors/Exception.hpp"
#include "varnock/errors/OperationsMessages.hpp"
#include "varnock/model/foundation/TargetObjectTraversal.hpp"

namespace varnock::repository::datacontext::detail {

void refuseAdd() {
    throw Exception<targetrepository::Operations::InvalidAddOperation>();
}

void refuseEdit() {
    throw Exception<targetrepository::Operations::InvalidOperation>();
}

void refuseRemoval(IDataContext const& context, std::vector<target::Object> const& objects) {
    for (auto const& object : objects) {
        if (object && context.contains(object)) {
            throw Exception<targetrepository::Operations::RemoveReadOnly>(
                object->getMetaClassImpl().getNarrowName(), object->getId());
        }
    }
}

void refuseReferenceRewrite(ForEach const& forEach, target::Object const& oldObject) {
    auto strategy = std::make_shared<FindReferencesStrategy>(
        std::vector<target::Object>{oldObject},
        [](target::Object&) { throw Exception<targetrepository::Operations::InvalidOperation>(); });
    model::foundation::TargetObjectTraversal traversal(strategy);
    forEach([&traversal](target::Object const& root) {
        traversal.execute(root);
        return true;
    });
}

}  // namespace varnock::repository::datacontext::detail
