#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ormel/AbstractOwnedCollection.hpp"
#include "ormel/GenericCollectionInterface.hpp"
#include "ormel/ModelElement.hpp"
#include "ormel/meta/Type.hpp"

namespace ormel {

// The collection of a many-valued element property, composite or not.
// Composite collections contain their items: adding one moves it out of its
// previous container, removing one leaves it top-level in its model. Items
// must conform to the element type; composite items must live in the
// owner's model.
class ReferenceCollection final : public AbstractOwnedCollection,
                                  public GenericCollectionInterface {
public:
    using const_iterator = std::vector<ModelElement>::const_iterator;

    ReferenceCollection(ModelElementImpl& owner, meta::PropertyImpl const& property);
    ~ReferenceCollection() override;

    GenericCollectionInterface& getGenericInterface() noexcept { return *this; }
    GenericCollectionInterface const& getGenericInterface() const noexcept { return *this; }

    std::vector<ModelElement> const& getItems() const noexcept { return items_; }
    const_iterator begin() const noexcept { return items_.begin(); }
    const_iterator end() const noexcept { return items_.end(); }
    ModelElement const& operator[](std::size_t index) const { return items_[index]; }

    meta::Type const& getElementType() const noexcept;
    bool isComposite() const noexcept;
    bool isUnique() const noexcept;
    bool contains(ModelElement const& element) const noexcept;

    std::size_t size() const noexcept override { return items_.size(); }
    ModelElement get(std::size_t index) const override;
    bool isSequence() const noexcept override;
    // In a unique sequence, replacing by an element held elsewhere removes
    // the item at index instead.
    void replace(std::size_t index, ModelElement const& element) override;
    bool remove(ModelElement const& element) override;
    void add(ModelElement const& element) override;
    void clear() override;
    void assignFrom(CollectionBase const& source) override;
    void appendValue(Value const& value) override;
    // Inserts before index (at the end when index is size()).
    void insert(std::size_t index, ModelElement const& element);

    // Resolves the item at index in place when it is still a proxy; returns
    // the item.
    ModelElement resolveProxy(std::size_t index);

    bool equals(CollectionBase const& other) const override;
    std::uint64_t hash() const override;

protected:
    std::function<void()> makeRestorer() override;

private:
    friend struct detail::ElementAccess;
    void checkItem(ModelElement const& element) const;
    void link(ModelElement const& element);
    void unlink(ModelElement const& element);
    // Keep the membership counts and the targets' incoming references in
    // step with items_.
    void added(ModelElementImpl* element);
    void removed(ModelElementImpl* element);
    void restoreItems(std::vector<ModelElement> const& items);
    void dropItems() noexcept;
    void buildMembers();
    // Removes every item in gone (one recorded change).
    void removeItems(std::unordered_set<ModelElementImpl const*> const& gone);

    std::vector<ModelElement> items_;
    // Unique collections past a few items: how often each element is held.
    std::unique_ptr<std::unordered_map<ModelElementImpl const*, std::uint32_t>> members_;
    // Where the owner keeps this collection, for the targets' incoming
    // references; noLocation when the items are not indexed (composite).
    std::uint32_t location_;
};

}  // namespace ormel
