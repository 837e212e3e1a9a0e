/*
 * Exposes a RemoveOptions record to the host as an object with four read-write flags. The wrapper
 * keeps no copies: its getters and setters work directly on the shared record, so a flag set by
 * the host is seen by whoever holds the pointer from getOptions. HandleTraits supplies the host's
 * class name, and ClassMembers ties each property name to a getter and setter of the interface.
 */
#pragma once

#include <memory>

#include "kelvo/factory/Members.hpp"
#include "kelvo/factory/Wrappable.hpp"
#include "varnock/repository/RemoveOptions.hpp"
#include "varnock/utilities/kx/ClassMembers.hpp"

namespace varnock::repository::internal::kx {

// The native side of a host RemoveOptions object: the record a remove reads when it is called.
class IRemoveOptionsWrapper : public kelvo::factory::full::Wrappable {
public:
    // Hands out the live record, not a snapshot. A caller that needs values that stay fixed during
    // its work must copy it, as TargetRepositoryWrapper::remove does for identities.
    virtual std::shared_ptr<RemoveOptions> getOptions() const = 0;
    virtual bool getIncludeAssociations() const = 0;
    virtual void setIncludeAssociations(bool value) = 0;
    virtual bool getIgnoreReusedObjects() const = 0;
    virtual void setIgnoreReusedObjects(bool value) = 0;
    virtual bool getRemoveHiddenAssociations() const = 0;
    virtual void setRemoveHiddenAssociations(bool value) = 0;
    virtual bool getSuppressOutput() const = 0;
    virtual void setSuppressOutput(bool value) = 0;
};

class RemoveOptionsWrapper : public IRemoveOptionsWrapper {
public:
    // The record must not be null, since the accessors dereference it without a test. Two wrappers
    // given the same record share their flags.
    explicit RemoveOptionsWrapper(std::shared_ptr<RemoveOptions> const& options)
        : options(options) {}
    ~RemoveOptionsWrapper() override;

    std::shared_ptr<RemoveOptions> getOptions() const override { return options; }
    bool getIncludeAssociations() const override { return options->IncludeAssociations; }
    void setIncludeAssociations(bool value) override { options->IncludeAssociations = value; }
    bool getIgnoreReusedObjects() const override { return options->IgnoreReusedObjects; }
    void setIgnoreReusedObjects(bool value) override { options->IgnoreReusedObjects = value; }
    bool getRemoveHiddenAssociations() const override { return options->RemoveHiddenAssociations; }
    void setRemoveHiddenAssociations(bool value) override {
        options->RemoveHiddenAssociations = value;
    }
    bool getSuppressOutput() const override { return options->SuppressOutput; }
    void setSuppressOutput(bool value) override { options->SuppressOutput = value; }

private:
    std::shared_ptr<RemoveOptions> options;
};

// A wrapper over a record of its own: {false, true, false, false}.
IRemoveOptionsWrapper* createRemoveOptionsWrapper();

}  // namespace varnock::repository::internal::kx

template <>
struct kelvo::factory::HandleTraits<varnock::repository::internal::kx::IRemoveOptionsWrapper> {
    static char const* className() { return "varnock.internal.repository.RemoveOptions"; }
};

template <>
struct varnock::utilities::kx::ClassMembers<
    varnock::repository::internal::kx::IRemoveOptionsWrapper> {
    using W = varnock::repository::internal::kx::IRemoveOptionsWrapper;
    // The strings are the names host code uses, so renaming one breaks its callers even though the
    // C++ still compiles.
    static void define(ClassDefiner<W>& d) {
        d.property("IncludeAssociations", &W::getIncludeAssociations, &W::setIncludeAssociations);
        d.property("IgnoreReusedObjects", &W::getIgnoreReusedObjects, &W::setIgnoreReusedObjects);
        d.property("RemoveHiddenAssociations", &W::getRemoveHiddenAssociations,
                   &W::setRemoveHiddenAssociations);
        d.property("SuppressOutput", &W::getSuppressOutput, &W::setSuppressOutput);
    }
};
