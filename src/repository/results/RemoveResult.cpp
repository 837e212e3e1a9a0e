/*
 * Keeps the outcome of a remove as an optional source plus a flag and derives the message from the
 * two. Equality works on these fields and the Uuid, not on the rendered text.
 */
#include "repository/results/RemoveResult.hpp"

#include "bq/i18n/MessageCatalog.hpp"
#include "repository/results/ReportMessages.hpp"

namespace varnock::repository::internal {

RemoveResult::RemoveResult(foundation::utils::Uuid const& uuid, DataSource source, bool removed)
    : uuid(uuid), source(source), removed(removed) {}

RemoveResult::RemoveResult(foundation::utils::Uuid const& uuid)
    : uuid(uuid), source(std::nullopt), removed(false) {}

std::u16string RemoveResult::getMessage() const {
    namespace msg = targetrepository::Command;
    std::u16string const& className = uuid.getMetaClass()->getQualifiedName();
    std::u16string const& id = uuid.getId();
    auto const render = [](resource_core::BaseMsgID const& message) {
        return bq::i18n::MessageCatalog::get_message(message, bq::i18n::QzLocale::global());
    };
    if (removed) {
        // An empty optional compares unequal to a value, so whatever is removed with a source
        // other than UserInstall reads as removed from the session.
        if (source == DataSource::UserInstall) {
            return render(msg::ObjectRemovedFromUserInstall(className, id));
        }
        return render(msg::ObjectRemovedFromSession(className, id));
    }
    // A source without the flag means the object was found but spared; without a source it was not
    // found.
    if (source.has_value()) {
        return render(msg::ObjectNotRemovedAssociations(className, id));
    }
    return render(msg::ObjectNotRemovedRepository(className, id));
}

bool RemoveResult::isEqual(Log::ILoggable const& other) const {
    // The pointer cast yields null for another result type, which makes the two unequal even if
    // their messages match.
    auto const* result = dynamic_cast<RemoveResult const*>(&other);
    if (result == nullptr) {
        return false;
    }
    return uuid == result->uuid && source == result->source && removed == result->removed;
}

}  // namespace varnock::repository::internal
