/*
 * Gives the tests several in-memory layers, keyed by data source, behind the interface that a
 * layer calls back into. addLayer builds a model, its freezer and a context and registers the
 * context; addTo then hands the repository itself to the layer's add, so the layer can ask it
 * about objects in the other layers. Lookups walk one ordered map, so the first source in
 * DataSource order wins. A layer has to be added before layer, modelOf or isReadOnly names its
 * source, or they throw std::out_of_range.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "varnock/errors/Exception.hpp"
#include "varnock/query/ElementQuery.hpp"

#include "TestObjects.hpp"
#include "repository/IMultiContextRepository.hpp"
#include "repository/datacontext/MemoryDataContext.hpp"
#include "repository/results/AddResult.hpp"

namespace varnock::repository::testing {

// A repository over bare in-memory layers that answers only what the layers ask of it: lookups
// over the layers in data-source order, the layer of an object, and read-only flags.
class LayeredRepository : public internal::IMultiContextRepository {
public:
    // The returned reference relies on the map entry keeping the context alive; a second layer for
    // the same source replaces that entry.
    datacontext::MemoryDataContext& addLayer(
        DataSource source, std::function<void(ormel::Model)> initializer = [](ormel::Model) {}) {
        auto model = newModel();
        // The freezer goes to the context together with the model, and only the model is kept here
        // as well.
        auto freezer = std::make_shared<ormel::Model::Freezer>(model.freeze());
        auto context = std::make_shared<datacontext::MemoryDataContext>(
            std::make_pair(model, freezer), std::move(initializer));
        addDataContext(source, context);
        models[source] = model;
        return *context;
    }

    // The model behind the layer of source.
    ormel::Model modelOf(DataSource source) const { return models.at(source); }

    // The cast is unchecked: it holds for contexts made by addLayer, not for another kind of
    // IDataContext registered through addDataContext.
    datacontext::MemoryDataContext& layer(DataSource source) const {
        return static_cast<datacontext::MemoryDataContext&>(*contexts.at(source));
    }

    // Only records the mark that isReadOnly answers. addTo does not look at it, so a test can
    // still fill a layer it has marked.
    void setReadOnly(DataSource source) { readOnly.insert(source); }

    // Adds objects to the layer of source through that layer.
    std::vector<utilities::any_of_base<internal::AddResult>> addTo(
        DataSource source, std::vector<target::Object> const& objects, bool hidden = false) {
        AddOptions options;
        options.DataSource = source;
        options.AddHiddenAssociations = hidden;
        return layer(source).add(objects, *this, options);
    }

    // The same identifier may exist in several layers; the first one in map order answers, and an
    // empty object means that none did.
    target::Object get(ormel::meta::Class cls, std::u16string id) const override {
        for (auto const& [source, context] : contexts) {
            if (auto found = context->getTargetObject(cls, id)) {
                return found;
            }
        }
        return {};
    }
    // Asks by object, not by identifier: an equal object that lives outside the layers ends in the
    // throw.
    DataSource getDataSource(target::Object const& object) const override {
        for (auto const& [source, context] : contexts) {
            if (context->contains(object)) {
                return source;
            }
        }
        throw std::logic_error("object of no layer");
    }
    bool isReadOnly(DataSource const& source) const override {
        // Called only for its check, so that an unknown source throws instead of passing for a
        // writable one.
        contexts.at(source);
        return readOnly.count(source) > 0;
    }
    void addDataContext(DataSource const& source,
                        std::shared_ptr<datacontext::IDataContext> context) override {
        // Has to come before the move below, which leaves context null.
        context->setDataSource(source);
        contexts[source] = std::move(context);
    }

    target::Data create(ormel::meta::Class const&) override { unused(); }
    target::Data create(ormel::meta::Class const&,
                        std::vector<utilities::types::Variant> const&) override {
        unused();
    }
    std::vector<target::Object> add(std::vector<target::Object> const&, AddOptions) override {
        unused();
    }
    std::vector<target::Object> get(ormel::meta::Class) const override { unused(); }
    std::vector<target::Object> get(query::ElementQuery) const override { unused(); }
    std::vector<target::Object> get(ormel::meta::Class,
                                    std::vector<utilities::types::Variant> const&) const override {
        unused();
    }
    void remove(std::vector<target::Object>&, RemoveOptions const&) override { unused(); }
    void remove(std::vector<foundation::utils::Uuid>&, RemoveOptions const&) override { unused(); }
    void restore() override { unused(); }
    void restore(DataSource) override { unused(); }
    std::unique_ptr<IFileExport> getFileExport(FileExportType) override { unused(); }

private:
    // Being noreturn, it lets overrides with a result type end without a return statement.
    [[noreturn]] static void unused() {
        throw std::logic_error("not offered by the test repository");
    }

    // The key order is the search order of get and getDataSource.
    std::map<DataSource, std::shared_ptr<datacontext::IDataContext>> contexts;
    std::set<DataSource> readOnly;
    std::map<DataSource, ormel::Model> models;
};

// The kind of one add result: "Add", "Promote" or "Reference".
inline std::string kindOf(utilities::any_of_base<internal::AddResult> const& result) {
    // Compares exact types. Any other kind yields the implementation's type name, so a failed
    // comparison still shows what came.
    auto const& type = result.type();
    if (type == typeid(internal::AddResult::Add)) {
        return "Add";
    }
    if (type == typeid(internal::AddResult::Promote)) {
        return "Promote";
    }
    if (type == typeid(internal::AddResult::Reference)) {
        return "Reference";
    }
    return type.name();
}

// The results as (kind, object) pairs, for comparing whole lists.
inline std::vector<std::pair<std::string, ormel::ModelElement>> describe(
    std::vector<utilities::any_of_base<internal::AddResult>> const& results) {
    std::vector<std::pair<std::string, ormel::ModelElement>> described;
    for (auto const& result : results) {
        // The object is the one the result carries, which for an add is the caller's object and
        // not the stored copy.
        described.emplace_back(kindOf(result), result.get()->getObject());
    }
    return described;
}

}  // namespace varnock::repository::testing
