#include "varnock/repository/helpers/HardwareImplementation.hpp"

#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "bq/i18n/String.hpp"
#include "target/FPGA.hpp"
#include "varnock/errors/Exception.hpp"
#include "varnock/errors/QueryAPIMessages.hpp"
#include "varnock/query/Condition.hpp"
#include "varnock/query/ElementQuery.hpp"
#include "varnock/query/Query.hpp"
#include "varnock/utilities/ormel/Conversions.hpp"

namespace varnock::repository::helpers {

namespace {

using Component = HardwareImplementation::Component;
using Platform = HardwareImplementation::Platform;
using ComponentQuery = query::Query<Component>;
using utilities::ormel::Conversions;

bool sameIgnoringCase(std::u16string_view a, std::u16string_view b) {
    return bq::i18n::detail::compare(a, b, bq::i18n::detail::normalized_case_insensitive) == 0;
}

bool isExactly(Component const& component, ormel::meta::Class const& cls) {
    return &component->getMetaClassImpl() == &cls.getImpl();
}

// Code-unit order, except that "ASIC/FPGA" and then "Custom Processor" come after every other
// vendor.
struct VendorOrder {
    static int rank(std::u16string const& vendor) {
        if (vendor == u"Custom Processor") {
            return 2;
        }
        return vendor == u"ASIC/FPGA" ? 1 : 0;
    }

    bool operator()(std::u16string const& a, std::u16string const& b) const {
        int const rankA = rank(a);
        int const rankB = rank(b);
        if (rankA != rankB) {
            return rankA < rankB;
        }
        return a < b;
    }
};

// The vendor a component is listed under.
std::u16string listedVendor(Component::Impl const& component) {
    std::u16string vendor = component.getVendor();
    return vendor.empty() ? component.getFallbackVendor() : vendor;
}

// The component test of the vendor and device lists; vendor null means any vendor.
bool fits(Component const& component, Platform platform, std::u16string const* vendor,
          bool includeFlagged, std::function<bool(Component)> const& hasImplementation) {
    Component::Impl const& impl = component.getImpl();
    if (impl.isExcluded() && !includeFlagged) {
        return false;
    }
    if (!isExactly(component, target::Processor::metaClass()) &&
        !isExactly(component, target::FPGA::metaClass())) {
        return false;
    }
    Platform const own = impl.getPlatform();
    if (own != Platform::Generic && own != platform) {
        return false;
    }
    if (vendor != nullptr) {
        std::u16string const stored = impl.getVendor();
        bool const matches =
            (stored.empty() && sameIgnoringCase(impl.getFallbackVendor(), *vendor)) ||
            sameIgnoringCase(stored, *vendor);
        if (!matches) {
            return false;
        }
    }
    return hasImplementation(component);
}

// Accepts a single text property equal to text, ignoring case; null never matches.
query::PointerCondition<std::u16string> textIs(std::u16string text) {
    return query::PointerCondition<std::u16string>([text = std::move(text)](std::u16string* value) {
        return value != nullptr && sameIgnoringCase(*value, text);
    });
}

}  // namespace

HardwareImplementation::HardwareImplementation(std::shared_ptr<ITargetRepository> repository)
    : repository(std::move(repository)) {}

std::function<bool(Component)> HardwareImplementation::hasHardwareImplementation() const {
    return [](Component component) {
        if (!isExactly(component, target::Processor::metaClass())) {
            return true;
        }
        return !target::Processor(component)->getLanguageImplementations().empty();
    };
}

target::LanguageImplementation HardwareImplementation::getImplementation(
    target::Processor processor) const {
    if (!processor) {
        throw Exception<targetrepository::QueryAPI::InvalidProcessor>();
    }
    auto const implementations = processor->getLanguageImplementations();
    if (implementations.empty()) {
        throw Exception<targetrepository::QueryAPI::NoLanguageImplementations>();
    }
    return implementations.front();
}

std::vector<std::u16string> HardwareImplementation::getVendorList(Platform platform) const {
    std::set<std::u16string, VendorOrder> vendors;
    auto const hasImplementation = hasHardwareImplementation();
    // The predicate only collects: the query itself accepts nothing.
    query::ElementQuery const collect(ComponentQuery([&](Component component) {
        if (fits(component, platform, nullptr, false, hasImplementation)) {
            vendors.insert(listedVendor(component.getImpl()));
        }
        return false;
    }));
    repository->get(collect);
    return {vendors.begin(), vendors.end()};
}

std::vector<Component> HardwareImplementation::getDevices(Platform platform) const {
    return doGetDevices(platform, nullptr, false);
}

std::vector<Component> HardwareImplementation::getDevices(Platform platform,
                                                          std::u16string vendor) const {
    return doGetDevices(platform, &vendor, false);
}

std::vector<Component> HardwareImplementation::getDevices(Platform platform, std::u16string vendor,
                                                          bool includeFlagged) const {
    return doGetDevices(platform, &vendor, includeFlagged);
}

std::vector<Component> HardwareImplementation::doGetDevices(Platform platform,
                                                            std::u16string* vendor,
                                                            bool includeFlagged) const {
    // std::u16string's own order is code-unit order.
    std::map<std::u16string, Component> devices;
    auto const hasImplementation = hasHardwareImplementation();
    query::ElementQuery const collect(ComponentQuery([&](Component component) {
        if (fits(component, platform, vendor, includeFlagged, hasImplementation)) {
            devices.try_emplace(component->getOrderingText(), component);
        }
        return false;
    }));
    repository->get(collect);

    std::vector<Component> result;
    result.reserve(devices.size());
    for (auto& [orderingText, component] : devices) {
        result.push_back(std::move(component));
    }
    return result;
}

std::vector<Component> HardwareImplementation::getDevice(std::u16string manufacturer,
                                                         std::u16string name) const {
    ComponentQuery const byName =
        ComponentQuery::Where<char const*, std::u16string>("Manufacturer",
                                                           textIs(std::move(manufacturer))) &
        ComponentQuery::Where<char const*, std::u16string>("Name", textIs(std::move(name))) &
        ComponentQuery(hasHardwareImplementation());
    return Conversions::castTargetToType<Component>(repository->get(query::ElementQuery(byName)));
}

std::vector<Component> HardwareImplementation::getDevice(std::u16string text) const {
    if (auto const arrow = text.find(u"->"); arrow != std::u16string::npos) {
        std::u16string manufacturer = text.substr(0, arrow);
        std::u16string name = text.substr(arrow + 2);
        if (auto found = getDevice(manufacturer, name); !found.empty()) {
            return found;
        }
        if (sameIgnoringCase(manufacturer, name)) {
            if (auto found = getDevice(std::u16string(), name); !found.empty()) {
                return found;
            }
        }
    }
    if (target::Object const found = repository->get(target::Processor::metaClass(), text)) {
        return {Component(found)};
    }
    if (target::Object const found = repository->get(target::FPGA::metaClass(), text)) {
        return {Component(found)};
    }
    return {};
}

std::vector<target::BuildMethod> HardwareImplementation::getBuildMethods(
    target::Processor processor) const {
    if (!processor) {
        throw Exception<targetrepository::QueryAPI::InvalidProcessor>();
    }
    query::ElementQuery const supporting(
        query::Query<target::BuildMethod>([processor](target::BuildMethod method) {
            for (auto const& component : method->getSupportedHardware().toVector()) {
                if (component && component->equalTo(processor)) {
                    return true;
                }
            }
            return false;
        }));
    return Conversions::castTargetToType<target::BuildMethod>(repository->get(supporting));
}

}  // namespace varnock::repository::helpers
