/*
 * Keeps a process-wide list of plug-in factories and picks from it the plug-in for a new object.
 * Registration handles add an entry when constructed and take it out when destroyed. The service
 * itself holds no state and reads that same list, so a factory registered after a service was
 * created is still found by it. One mutex guards both the list and the id counter.
 */
#include <algorithm>
#include <mutex>
#include <utility>

#include "varnock/plugins/creation/service/CreationPluginRegistration.hpp"
#include "varnock/plugins/creation/service/createTargetCreationPluginService.hpp"

namespace varnock::plugins::creation::service {
namespace {

using utilities::types::Variant;

struct Entry {
    std::uint64_t id;
    ormel::meta::Class cls;
    std::u16string argumentName;
    CreationPluginFactory factory;
};

struct Registry {
    std::mutex mutex;
    std::uint64_t nextId = 1;
    std::vector<Entry> entries;
};

// Built on first use, so a registration made during static initialisation finds it ready; as it is
// complete before that registration is, it is also destroyed later.
Registry& registry() {
    static Registry instance;
    return instance;
}

// Steps over names only, so a value never counts as a match: for the pair "Mode", "Port" the name
// "Port" is not found.
bool namesArgument(std::vector<Variant> const& remaining, std::u16string const& name) {
    for (std::size_t i = 0; i < remaining.size(); i += 2) {
        auto const* text = std::get_if<std::vector<std::u16string>>(&remaining[i]);
        if (text != nullptr && text->size() == 1 && text->front() == name) {
            return true;
        }
    }
    return false;
}

class RegisteredPluginService final : public ITargetCreationPluginService {
public:
    std::shared_ptr<ITargetCreationPlugin> getCreationPlugin(
        ormel::meta::Class const& cls, std::vector<Variant> const& remaining,
        std::vector<std::u16string> const& propertyNames) override {
        // Holds copies, since entries may move or vanish once the lock is released.
        std::vector<CreationPluginFactory> candidates;
        {
            Registry& reg = registry();
            std::lock_guard lock(reg.mutex);
            for (Entry const& entry : reg.entries) {
                if (entry.cls == cls && namesArgument(remaining, entry.argumentName)) {
                    candidates.push_back(entry.factory);
                }
            }
        }
        // Factories run outside the lock so that they may register or create freely.
        for (CreationPluginFactory const& factory : candidates) {
            if (auto plugin = factory(cls, remaining, propertyNames)) {
                return plugin;
            }
        }
        return nullptr;
    }
};

}  // namespace

std::unique_ptr<ITargetCreationPluginService> createTargetCreationPluginService(
    std::u16string const& /*configuration*/) {
    return std::make_unique<RegisteredPluginService>();
}

CreationPluginRegistration::CreationPluginRegistration(ormel::meta::Class cls,
                                                       std::u16string argumentName,
                                                       CreationPluginFactory factory) {
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    // Ids count up and are not handed out again, so a handle finds its own entry even after
    // erasures have shifted the positions.
    id_ = reg.nextId++;
    // Appending keeps the registration order that getCreationPlugin follows.
    reg.entries.push_back(Entry{id_, std::move(cls), std::move(argumentName), std::move(factory)});
}

CreationPluginRegistration::~CreationPluginRegistration() {
    Registry& reg = registry();
    // The factory is destroyed after the lock: what it holds is the registrant's.
    CreationPluginFactory factory;
    // Declared after the factory and thus released before it; swapping the two would run the
    // factory's destructor under the lock.
    std::lock_guard lock(reg.mutex);
    auto const found = std::find_if(reg.entries.begin(), reg.entries.end(),
                                    [this](Entry const& entry) { return entry.id == id_; });
    if (found != reg.entries.end()) {
        factory = std::move(found->factory);
        reg.entries.erase(found);
    }
}

}  // namespace varnock::plugins::creation::service
