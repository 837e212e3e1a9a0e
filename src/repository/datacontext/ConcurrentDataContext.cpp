/*
 * Two helpers for swapping a wrapped layer for its inner context in a repository's table of
 * layers; each reports a broken precondition as std::logic_error.
 */
#include "repository/datacontext/ConcurrentDataContext.hpp"

#include <stdexcept>

#include "errors/InternalErrors.hpp"
#include "errors/Raise.hpp"

namespace varnock::repository::datacontext::detail {

internal::TargetRepository const& requireTargetRepository(
    internal::IMultiContextRepository const& repository) {
    auto const* target = dynamic_cast<internal::TargetRepository const*>(&repository);
    if (target == nullptr) {
        raiseInternal<std::logic_error>(internal_errors::NonRecursiveNeedsTargetRepository);
    }
    return *target;
}

void redirectToInner(internal::TargetRepository::DataContexts& contexts, DataSource source,
                     IDataContext* wrapperInnermost, std::shared_ptr<IDataContext> inner) {
    // A source without an entry makes at() throw, so no new layer is added here.
    auto& entry = contexts.at(source);
    // Innermost contexts are compared because a wrapper's own address differs from that of the
    // context it wraps.
    if (entry->getInnerContext() != wrapperInnermost) {
        raiseInternal<std::logic_error>(internal_errors::NotInnerContext);
    }
    entry = std::move(inner);
}

}  // namespace varnock::repository::datacontext::detail
