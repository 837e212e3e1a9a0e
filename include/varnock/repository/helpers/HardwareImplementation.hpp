#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "target/BuildMethod.hpp"
#include "target/LanguageImplementation.hpp"
#include "target/Processor.hpp"
#include "target/compatibility/HardwareImplementationComponent.hpp"
#include "target/compatibility/HardwareImplementationPlatform.hpp"
#include "varnock/Api.hpp"
#include "varnock/repository/ITargetRepository.hpp"

namespace varnock::repository::helpers {

// Answers the hardware-selection questions about the processors and FPGAs of a repository. Keeps
// no cache: every answer is computed anew by queries and lookups on the repository, each taking
// the repository's own locks, so an answer made of several lookups is not one atomic step.
class VARNOCK_REPOSITORY_API HardwareImplementation {
public:
    using Component = target::compatibility::HardwareImplementationComponent;
    using Platform = target::compatibility::HardwareImplementationPlatform;

    explicit HardwareImplementation(std::shared_ptr<ITargetRepository> repository);

    // False for a component of exactly target::Processor without language implementations.
    std::function<bool(Component)> hasHardwareImplementation() const;

    // The first language implementation; InvalidProcessor for an empty processor,
    // NoLanguageImplementations when it has none.
    target::LanguageImplementation getImplementation(target::Processor processor) const;

    // The vendors offering unflagged processors and FPGAs for the platform, each once (case
    // matters), in code-unit order with "ASIC/FPGA" and then "Custom Processor" last.
    std::vector<std::u16string> getVendorList(Platform platform) const;

    // The processors and FPGAs for the platform, one per ordering text (the first one met stays),
    // in code-unit order of those texts. A vendor narrows the list, compared without regard to
    // case; flagged components are left out unless includeFlagged.
    std::vector<Component> getDevices(Platform platform) const;
    std::vector<Component> getDevices(Platform platform, std::u16string vendor) const;
    std::vector<Component> getDevices(Platform platform, std::u16string vendor,
                                      bool includeFlagged) const;
    std::vector<Component> doGetDevices(Platform platform, std::u16string* vendor,
                                        bool includeFlagged) const;

    // The components with that "Manufacturer" and "Name", both compared without regard to case,
    // that have a hardware implementation.
    std::vector<Component> getDevice(std::u16string manufacturer, std::u16string name) const;
    // A "manufacturer->name" text, else a processor or FPGA identifier.
    std::vector<Component> getDevice(std::u16string text) const;

    // The build methods that name a component equal to the processor; InvalidProcessor for an
    // empty one.
    std::vector<target::BuildMethod> getBuildMethods(target::Processor processor) const;

private:
    std::shared_ptr<ITargetRepository> repository;
};

}  // namespace varnock::repository::helpers
