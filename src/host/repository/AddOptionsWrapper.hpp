/*
 * Exposes a record of add options to the host as an object with three readable and writable
 * properties. ClassMembers ties each property name to a getter and a setter of the interface, and
 * the implementing class passes these on to one shared record. HandleTraits gives the host class
 * name for the interface type.
 */
#pragma once

#include <memory>

#include "host/binding/Enumerations.hpp"
#include "kelvo/factory/Wrappable.hpp"
#include "varnock/repository/AddOptions.hpp"
#include "varnock/utilities/kx/ClassMembers.hpp"

namespace varnock::repository::internal::kx {

// The native side of a host AddOptions object: the record an add reads when it is called.
class IAddOptionsWrapper : public kelvo::factory::full::Wrappable {
public:
    // Shares the record, later changes included.
    virtual std::shared_ptr<AddOptions> getOptions() const = 0;
    virtual DataSource getDataSource() const = 0;
    virtual void setDataSource(DataSource source) = 0;
    virtual bool getAddHiddenAssociations() const = 0;
    virtual void setAddHiddenAssociations(bool value) = 0;
    virtual bool getSuppressOutput() const = 0;
    virtual void setSuppressOutput(bool value) = 0;
};

// Keeps no option values itself: the getters and setters work directly on the record and check
// nothing. The pointer given must not be null, since the property accessors dereference it without
// a test.
class AddOptionsWrapper : public IAddOptionsWrapper {
public:
    explicit AddOptionsWrapper(std::shared_ptr<AddOptions> const& options) : options(options) {}
    ~AddOptionsWrapper() override;

    std::shared_ptr<AddOptions> getOptions() const override { return options; }
    DataSource getDataSource() const override { return options->DataSource; }
    void setDataSource(DataSource source) override { options->DataSource = source; }
    bool getAddHiddenAssociations() const override { return options->AddHiddenAssociations; }
    void setAddHiddenAssociations(bool value) override { options->AddHiddenAssociations = value; }
    bool getSuppressOutput() const override { return options->SuppressOutput; }
    void setSuppressOutput(bool value) override { options->SuppressOutput = value; }

private:
    // Set in the constructor and never pointed elsewhere, so a record obtained from getOptions
    // remains the one the properties change.
    std::shared_ptr<AddOptions> options;
};

// A wrapper over a record of its own: {Session, false, false}.
IAddOptionsWrapper* createAddOptionsWrapper();

}  // namespace varnock::repository::internal::kx

template <>
struct kelvo::factory::HandleTraits<varnock::repository::internal::kx::IAddOptionsWrapper> {
    static char const* className() { return "varnock.internal.repository.AddOptions"; }
};

template <>
struct varnock::utilities::kx::ClassMembers<varnock::repository::internal::kx::IAddOptionsWrapper> {
    using W = varnock::repository::internal::kx::IAddOptionsWrapper;
    static void define(ClassDefiner<W>& d) {
        // Getter first, then setter; the quoted names are the ones host code uses.
        d.property("DataSource", &W::getDataSource, &W::setDataSource);
        d.property("AddHiddenAssociations", &W::getAddHiddenAssociations,
                   &W::setAddHiddenAssociations);
        d.property("SuppressOutput", &W::getSuppressOutput, &W::setSuppressOutput);
    }
};
