#include "repository/results/AddResult.hpp"

#include <typeinfo>

#include "bq/i18n/MessageCatalog.hpp"
#include "repository/results/ReportMessages.hpp"

namespace varnock::repository::internal {

AddResult::AddResult(target::Object const& object, DataSource source)
    : object(object), source(source) {}

std::u16string AddResult::getMessage() const {
    namespace msg = targetrepository::Command;
    std::u16string const& className = object->getMetaClass()->getQualifiedName();
    std::u16string const id = object->getId();
    auto const render = [](resource_core::BaseMsgID const& message) {
        return bq::i18n::MessageCatalog::get_message(message, bq::i18n::QzLocale::global());
    };
    if (!isAdded()) {
        return render(msg::ObjectNotAdded(className, id));
    }
    if (source == DataSource::UserInstall) {
        return render(msg::ObjectAddedToUserInstall(className, id));
    }
    return render(msg::ObjectAddedToSession(className, id));
}

bool AddResult::isEqual(Log::ILoggable const& other) const {
    if (typeid(*this) != typeid(other)) {
        return false;
    }
    // Same dynamic class, so other is an AddResult of this kind.
    auto const& result = static_cast<AddResult const&>(other);
    return object == result.object && source == result.source;
}

AddResult::Promote::Promote(target::Object const& object, DataSource source,
                            target::Object const& previousObject, DataSource previousSource)
    : AddResult(object, source), previousObject(previousObject), previousSource(previousSource) {}

bool AddResult::Promote::isEqual(Log::ILoggable const& other) const {
    if (!AddResult::isEqual(other)) {
        return false;
    }
    auto const& result = static_cast<Promote const&>(other);
    if (previousSource != result.previousSource) {
        return false;
    }
    // Comparing raises nothing: empty previous objects are equal only to each other.
    if (!previousObject || !result.previousObject) {
        return !previousObject && !result.previousObject;
    }
    return previousObject->equalTo(result.previousObject);
}

}  // namespace varnock::repository::internal
