#pragma once

#include <cstdint>
#include <functional>

#include "ormel/CollectionBase.hpp"
#include "ormel/ModelElement.hpp"
#include "ormel/meta/Property.hpp"

namespace ormel {

class Value;

// A collection that belongs to one many-valued property of one element.
// Every change joins the model's open transaction: rolling it back restores
// the items.
class AbstractOwnedCollection : public virtual CollectionBase {
public:
    // Brackets one change of the items:
    //   Operation op(seq); seq.modifying(); <change>; op.commit();
    // An operation destroyed without commit leaves the undoing to the
    // surrounding transaction.
    class Operation {
    public:
        explicit Operation(AbstractOwnedCollection& collection) noexcept;
        ~Operation();
        Operation(Operation const&) = delete;
        Operation& operator=(Operation const&) = delete;

        void commit() noexcept;
        bool isCommitted() const noexcept { return committed_; }

    private:
        AbstractOwnedCollection* collection_;
        Operation* outer_;
        bool committed_ = false;
    };

    ~AbstractOwnedCollection() override;
    AbstractOwnedCollection(AbstractOwnedCollection const&) = delete;
    AbstractOwnedCollection& operator=(AbstractOwnedCollection const&) = delete;

    // Announces a change of the items (records them for rollback).
    void modifying();

    virtual void clear() = 0;
    // Replaces the items by those of source, a collection with the same item
    // type (a primitive collection of the same C++ type, or a reference
    // collection); raises an internal failure otherwise.
    virtual void assignFrom(CollectionBase const& source) = 0;
    // Appends the datum of a single value (kind 1) of the item type.
    virtual void appendValue(Value const& value) = 0;

    ModelElementImpl& getOwner() const noexcept { return *owner_; }
    meta::PropertyImpl const& getPropertyImpl() const noexcept { return *property_; }
    meta::Property getProperty() const;

protected:
    AbstractOwnedCollection(ModelElementImpl& owner, meta::PropertyImpl const& property) noexcept
        : owner_(&owner), property_(&property) {}

    // Called before every change; records the items once per transaction.
    void beforeChange() { modifying(); }
    // A function that puts the current items back.
    virtual std::function<void()> makeRestorer() = 0;

private:
    ModelElementImpl* owner_;
    meta::PropertyImpl const* property_;
    std::uint64_t recordedTransaction_ = 0;
    Operation* operation_ = nullptr;
};

}  // namespace ormel
