#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "repository/IXmlParser.hpp"
#include "repository/IXmlSerializer.hpp"
#include "repository/datacontext/IDataContext.hpp"
#include "repository/datacontext/MemoryDataContext.hpp"

namespace varnock::repository::datacontext {

// The layer whose objects live in a file. It holds them in an in-memory layer, reads the file
// when the layer is restored and writes the whole model back after every add or remove that
// produced results (references only included). Edits and reference rewrites reach the file with
// the next such write. Not safe for concurrent use: the repository keeps it inside a concurrent
// wrapper, so the file is only touched under that wrapper's exclusive lock.
//
// A file that exists but could not be read at the last restore is never overwritten: a save then
// raises SaveError until a restore reads the file or the file is gone, so an unreadable file's
// content is not replaced by the nearly empty layer that is left.
class XmlDataContext : public IDataContext {
public:
    // Reader, writer and in-memory layer over the same model (internal::makeXmlDataContext puts
    // the three together).
    XmlDataContext(std::u16string path, std::shared_ptr<MemoryDataContext> inner,
                   std::shared_ptr<internal::IXmlSerializer> serializer,
                   std::shared_ptr<internal::IXmlParser> parser);
    ~XmlDataContext() override;

    bool isReadOnly() const override;
    void setDataSource(DataSource const& source) override;
    std::vector<target::Object> getObjects() const override;
    void forEach(std::function<bool(target::Object const&)> const& visitor) const override;
    bool contains(target::Object const& object) const override;
    // A SaveError of the write passes to the caller; the change stays committed and the
    // subscribers have been told.
    std::vector<utilities::any_of_base<internal::AddResult>> add(
        std::vector<target::Object> const& objects,
        internal::IMultiContextRepository const& repository, AddOptions options) override;
    std::vector<internal::RemoveResult> remove(std::vector<target::Object> const& objects) override;
    // Empties the layer, then reads the file if there is one; nobody is told. A ParseError leaves
    // the layer empty.
    void restore(internal::IMultiContextRepository const& repository) override;
    void edit(std::function<void()> const& change) override;
    void updateObjectReferences(target::Object const& oldObject,
                                target::Object const& newObject) override;
    bool isThreadSafe() const override;
    target::Object getTargetObject(ormel::meta::Class const& cls,
                                   std::u16string const& id) const override;
    IDataContext* getInnerContext() override;
    std::shared_ptr<subscribe::ISubscription> subscribe(
        std::shared_ptr<subscribe::IListener> const& listener) override;

    // Reads the file into the emptied layer in one change, resolving identifiers through the
    // repository's lookup over every layer. A missing file loads nothing.
    void deserialize(internal::IMultiContextRepository const& repository);
    // Makes the file's folder when it is missing (one level only), then writes the whole model.
    void save();

private:
    std::u16string path;
    std::shared_ptr<MemoryDataContext> inner;
    DataSource dataSource{};
    std::shared_ptr<internal::IXmlSerializer> serializer;
    std::shared_ptr<internal::IXmlParser> parser;
    // Set while the file that exists has not been read since the last restore began.
    bool fileUnread = false;
};

}  // namespace varnock::repository::datacontext
