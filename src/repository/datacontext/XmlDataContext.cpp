#include "repository/datacontext/XmlDataContext.hpp"

#include <utility>

#include "bq/filesystem/Operations.hpp"
#include "bq/filesystem/PathForm.hpp"
#include "varnock/errors/Exception.hpp"
#include "varnock/errors/OperationsMessages.hpp"

namespace varnock::repository::datacontext {

XmlDataContext::XmlDataContext(std::u16string path, std::shared_ptr<MemoryDataContext> inner,
                               std::shared_ptr<internal::IXmlSerializer> serializer,
                               std::shared_ptr<internal::IXmlParser> parser)
    : path(std::move(path)),
      inner(std::move(inner)),
      serializer(std::move(serializer)),
      parser(std::move(parser)) {}

XmlDataContext::~XmlDataContext() = default;

bool XmlDataContext::isReadOnly() const {
    return false;
}

void XmlDataContext::setDataSource(DataSource const& source) {
    inner->setDataSource(source);
    dataSource = source;
}

std::vector<target::Object> XmlDataContext::getObjects() const {
    return inner->getObjects();
}

void XmlDataContext::forEach(std::function<bool(target::Object const&)> const& visitor) const {
    inner->forEach(visitor);
}

bool XmlDataContext::contains(target::Object const& object) const {
    return inner->contains(object);
}

std::vector<utilities::any_of_base<internal::AddResult>> XmlDataContext::add(
    std::vector<target::Object> const& objects, internal::IMultiContextRepository const& repository,
    AddOptions options) {
    auto results = inner->add(objects, repository, options);
    if (!results.empty()) {
        save();
    }
    return results;
}

std::vector<internal::RemoveResult> XmlDataContext::remove(
    std::vector<target::Object> const& objects) {
    auto results = inner->remove(objects);
    if (!results.empty()) {
        save();
    }
    return results;
}

void XmlDataContext::restore(internal::IMultiContextRepository const& repository) {
    inner->restore(repository);
    deserialize(repository);
}

void XmlDataContext::edit(std::function<void()> const& change) {
    inner->edit(change);
}

void XmlDataContext::updateObjectReferences(target::Object const& oldObject,
                                            target::Object const& newObject) {
    inner->updateObjectReferences(oldObject, newObject);
}

bool XmlDataContext::isThreadSafe() const {
    return false;
}

target::Object XmlDataContext::getTargetObject(ormel::meta::Class const& cls,
                                               std::u16string const& id) const {
    return inner->getTargetObject(cls, id);
}

IDataContext* XmlDataContext::getInnerContext() {
    return inner->getInnerContext();
}

std::shared_ptr<subscribe::ISubscription> XmlDataContext::subscribe(
    std::shared_ptr<subscribe::IListener> const& listener) {
    return inner->subscribe(listener);
}

void XmlDataContext::deserialize(internal::IMultiContextRepository const& repository) {
    fileUnread = false;
    if (!bq::filesystem::exists(path)) {
        return;
    }
    fileUnread = true;
    inner->edit([this, &repository] {
        parser->parse(path, [&repository](ormel::meta::Class const& cls, std::u16string id) {
            return repository.get(cls, std::move(id));
        });
    });
    fileUnread = false;
}

void XmlDataContext::save() {
    auto const native =
        path.empty() ? std::u16string() : bq::filesystem::detail::make_native_form(path, true);
    if (fileUnread && bq::filesystem::exists(path)) {
        throw Exception<targetrepository::Operations::SaveError>(
            u"The file could not be read when the layer was last restored, so it is not "
            u"overwritten.",
            path);
    }
    auto const parent = bq::filesystem::detail::extract_parent_path(native);
    if (!bq::filesystem::exists(parent)) {
        bq::filesystem::create_directory(parent);
    }
    serializer->serialize(path);
}

}  // namespace varnock::repository::datacontext
