/*
 * Builds the fixtures that the repository tests share: a repository over in-memory layers, objects
 * to put in them, and ways to look at the outcome. Tests make objects in the sandbox with the
 * factory functions, add them to a layer, and then work with the stored instances instead of the
 * sandbox ones. What an operation did is read back from the layers themselves, from the
 * repository's log, and from the captured console text. The installation layer is wrapped so that
 * adds throw and removals of its objects are refused, while reads and in-place edits still reach
 * the memory behind it.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ormel/Model.hpp"
#include "repository/datacontext/ConcurrentDataContext.hpp"
#include "repository/datacontext/MemoryDataContext.hpp"
#include "repository/internal/TargetRepository.hpp"
#include "repository/results/Log.hpp"
#include "repository/results/RemoveResult.hpp"
#include "repository/sandbox/SandboxModel.hpp"
#include "services/io/uout.hpp"
#include "support/FrozenModels.hpp"
#include "support/MemoryLayers.hpp"
#include "support/QuietOptions.hpp"
#include "target/Alias.hpp"
#include "target/LanguageImplementation.hpp"
#include "target/Processor.hpp"
#include "target/testing/TestingModel.hpp"
#include "varnock/errors/Exception.hpp"
#include "varnock/errors/OperationsMessages.hpp"

namespace layers {

using varnock::repository::AddOptions;
using varnock::repository::DataSource;
using varnock::repository::RemoveOptions;
using varnock::repository::datacontext::IDataContext;
using varnock::repository::datacontext::MemoryDataContext;
using varnock::repository::internal::TargetRepository;
using Concurrent = varnock::repository::datacontext::ConcurrentDataContext<MemoryDataContext>;

using support::newFrozenModel;
using support::newMemoryLayer;

// Stands in for the installation layer: refuses every change, like the shipped data. A reference
// rewrite is a fault here, since the repository must never ask this layer for one.
class ReadOnlyLayer : public IDataContext {
public:
    // Shares ownership of the wrapped context, which must not be null because the forwarding
    // methods use it unchecked.
    explicit ReadOnlyLayer(std::shared_ptr<IDataContext> inner) : inner(std::move(inner)) {}

    bool isReadOnly() const override { return true; }
    void setDataSource(DataSource const& source) override { inner->setDataSource(source); }
    std::vector<target::Object> getObjects() const override { return inner->getObjects(); }
    void forEach(std::function<bool(target::Object const&)> const& visitor) const override {
        inner->forEach(visitor);
    }
    bool contains(target::Object const& object) const override { return inner->contains(object); }
    // Throws whatever the arguments are, even for an empty list, so an add that is routed here by
    // mistake shows up at once.
    std::vector<varnock::utilities::any_of_base<varnock::repository::internal::AddResult>> add(
        std::vector<target::Object> const&,
        varnock::repository::internal::IMultiContextRepository const&, AddOptions) override {
        throw varnock::repository::Exception<targetrepository::Operations::InvalidAddOperation>();
    }
    std::vector<varnock::repository::internal::RemoveResult> remove(
        std::vector<target::Object> const& objects) override {
        // Throws at the first object the wrapped context holds, naming its class and identifier.
        // Empty handles and objects of other layers are passed over, so a mixed request is refused
        // only when it really touches this layer.
        for (auto const& object : objects) {
            if (object && inner->contains(object)) {
                throw varnock::repository::Exception<targetrepository::Operations::RemoveReadOnly>(
                    object->getMetaClassImpl().getNarrowName(), object->getId());
            }
        }
        // Reached when none of the objects lives here; nothing was removed, so there are no
        // results.
        return {};
    }
    void restore(
        varnock::repository::internal::IMultiContextRepository const& repository) override {
        inner->restore(repository);
    }
    // Edits are let through despite the read-only answer. RemoveTest relies on this to make an
    // installation object refer to a session object, which no add could set up.
    void edit(std::function<void()> const& change) override { inner->edit(change); }
    void updateObjectReferences(target::Object const&, target::Object const&) override {
        throw std::logic_error("the installation layer was asked to rewrite references");
    }
    // Must report what the wrapped context reports: the repository refuses to register a context
    // that is not thread safe.
    bool isThreadSafe() const override { return inner->isThreadSafe(); }
    target::Object getTargetObject(ormel::meta::Class const& cls,
                                   std::u16string const& id) const override {
        return inner->getTargetObject(cls, id);
    }
    IDataContext* getInnerContext() override { return inner->getInnerContext(); }
    std::shared_ptr<varnock::repository::subscribe::ISubscription> subscribe(
        std::shared_ptr<varnock::repository::subscribe::IListener> const& listener) override {
        return inner->subscribe(listener);
    }

private:
    std::shared_ptr<IDataContext> inner;
};

// A repository over the four layers as the process builds them: a read-only installation layer
// and three writable ones, each in memory behind its own concurrent wrapper.
struct Layers : support::MemoryLayers {
    // The base receives a function that puts ReadOnlyLayer around the installation layer's
    // concurrent wrapper.
    Layers()
        : MemoryLayers([](std::shared_ptr<Concurrent> const& installation) {
              return std::make_shared<ReadOnlyLayer>(installation);
          }) {}

    // Looks in that one layer only. Pass the instance from stored(), since the object a test
    // created stays in the sandbox. A data source without a layer makes at() throw.
    bool holds(DataSource source, target::Object const& instance) const {
        return layer.at(source)->contains(instance);
    }

    std::size_t size(DataSource source) const { return layer.at(source)->getObjects().size(); }

    // The remove results logged since the given entry, in order.
    std::vector<varnock::repository::internal::RemoveResult> removeResultsSince(
        std::size_t first) const {
        // The log mixes several result types, so each entry's type is compared before the cast.
        // The match is exact: a class derived from RemoveResult would be skipped. A start at or
        // past the end of the log gives an empty list.
        std::vector<varnock::repository::internal::RemoveResult> results;
        auto const& entries = repository.getLog()->getEntries();
        for (std::size_t i = first; i < entries.size(); ++i) {
            if (entries[i].type() == typeid(varnock::repository::internal::RemoveResult)) {
                results.push_back(static_cast<varnock::repository::internal::RemoveResult const&>(
                    *entries[i].get()));
            }
        }
        return results;
    }

    // Taken before an operation, this is the index of the first entry the operation will log. With
    // 3 entries present, removeResultsSince(3) sees just the new ones.
    std::size_t logSize() const { return repository.getLog()->getEntries().size(); }
};

// Captures what is written to the host console while it lives.
class Console {
public:
    Console() { services::io::uout.beginCapture(); }
    ~Console() {
        // writes() has already ended the capture if it was called, and each capture must be ended
        // once.
        if (capturing) {
            services::io::uout.endCapture();
        }
    }
    // A copy would end the same capture a second time on destruction.
    Console(Console const&) = delete;
    Console& operator=(Console const&) = delete;

    // Ends the capture and returns what was written, so later output is no longer caught. Call it
    // once per Console, after the operation under test.
    std::vector<std::u16string> writes() {
        capturing = false;
        return services::io::uout.endCapture();
    }

private:
    bool capturing = true;
};

// ---- objects, made in the sandbox as callers make them ----

inline target::Processor processor(TargetRepository& repository, std::u16string const& manufacturer,
                                   std::u16string const& name) {
    // The identifier that lookups use joins both values: manufacturer Acme and name Widget are
    // found as Acme->Widget.
    target::Processor result(repository.create(target::Processor::metaClass()));
    result->setManufacturer(manufacturer);
    result->setName(name);
    return result;
}

inline target::LanguageImplementation languageImplementation(TargetRepository& repository,
                                                             std::u16string const& name,
                                                             int wordSize = 32) {
    target::LanguageImplementation result(
        repository.create(target::LanguageImplementation::metaClass()));
    result->setName(name);
    result->setWordSize(wordSize);
    return result;
}

// The alias is stored under its own name, and looking that name up gives forObject, provided the
// class asked for fits forObject.
inline target::Alias alias(TargetRepository& repository, std::u16string const& name,
                           target::Object const& forObject) {
    target::Alias result(repository.create(target::Alias::metaClass()));
    result->setName(name);
    result->setFor(forObject);
    return result;
}

inline ormel::meta::Property holderProperty(std::u16string const& name) {
    return target::testing::Holder::metaClass()->getProperty(name);
}

// A testing::Holder whose Part refers to part (none when empty).
inline target::testing::Holder holder(TargetRepository& repository, std::u16string const& name,
                                      target::Object const& part = {}) {
    target::testing::Holder result(repository.create(target::testing::Holder::metaClass()));
    target::Object(result)->setName(name);
    // Without a part the property stays unset, and a test can fill it in later through a layer's
    // edit().
    if (part) {
        result->setSingle(holderProperty(u"Part"), part);
    }
    return result;
}

// Gives an empty object when peek finds no value, so the result can be compared with an expected
// instance directly.
inline target::Object partOf(target::Object const& holder) {
    auto const* part = holder->peek<ormel::ModelElement>(holderProperty(u"Part"));
    return part == nullptr ? target::Object() : target::Object(*part);
}

// Converts handles of different classes, such as a processor and its alias, to the one vector type
// that adds and removes take.
inline std::vector<target::Object> objects(std::initializer_list<target::Object> list) {
    return std::vector<target::Object>(list);
}

}  // namespace layers
