#pragma once

// A repository over four in-memory layers, each behind its concurrent wrapper as the process
// builds them, and a way to compare what a call raised. Shared by the create, get-by-values and
// hardware-lookup tests.

#include <exception>
#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <variant>
#include <vector>

#include <boost/uuid/nil_generator.hpp>

#include "foundation/core/except/AnonymousInternalException.hpp"
#include "foundation/core/except/IException.hpp"
#include "ormel/Model.hpp"
#include "repository/datacontext/ConcurrentDataContext.hpp"
#include "repository/datacontext/MemoryDataContext.hpp"
#include "repository/internal/TargetRepository.hpp"
#include "resource_core/BaseMsgID.hpp"
#include "support/MemoryLayers.hpp"
#include "support/QuietOptions.hpp"
#include "support/Raised.hpp"
#include "target/Object.hpp"
#include "varnock/values/Variant.hpp"

namespace fixture {

using varnock::repository::DataSource;
using varnock::repository::internal::TargetRepository;
using varnock::utilities::types::Variant;
using Concurrent = varnock::repository::datacontext::ConcurrentDataContext<
    varnock::repository::datacontext::MemoryDataContext>;

using support::newMemoryLayer;

struct FourLayers {
    FourLayers() {
        for (auto source : {DataSource::ZorbelInstall, DataSource::UserInstall, DataSource::Session,
                            DataSource::TargetRepositoryLegacy}) {
            layer[source] = newMemoryLayer();
            repository->addDataContext(source, layer[source]);
        }
    }

    // Stores the objects in one layer through that layer alone: no report, no promotion, and the
    // same identifier may live in two layers. Returns the stored instances, in order.
    std::vector<target::Object> put(DataSource source, std::vector<target::Object> const& objects) {
        layer[source]->add(objects, *repository, support::quietTo(source));
        std::vector<target::Object> stored;
        for (auto const& object : objects) {
            stored.push_back(storedIn(source, object));
        }
        return stored;
    }

    // The same, looking objects up in that layer only: an object may then share its identifier
    // with a different object of another layer.
    std::vector<target::Object> putAlone(DataSource source,
                                         std::vector<target::Object> const& objects) {
        TargetRepository alone;
        alone.addDataContext(source, layer[source]);
        layer[source]->add(objects, alone, support::quietTo(source));
        std::vector<target::Object> stored;
        for (auto const& object : objects) {
            stored.push_back(storedIn(source, object));
        }
        return stored;
    }

    target::Object put(DataSource source, target::Object const& object) {
        return put(source, std::vector<target::Object>{object}).front();
    }

    target::Object storedIn(DataSource source, target::Object const& object) const {
        return layer.at(source)->getTargetObject(object->getMetaClass(), object->getId());
    }

    bool inAnyLayer(target::Object const& instance) const {
        for (auto const& [source, context] : layer) {
            if (context->contains(instance)) {
                return true;
            }
        }
        return false;
    }

    std::shared_ptr<TargetRepository> repository = std::make_shared<TargetRepository>();
    std::map<DataSource, std::shared_ptr<Concurrent>> layer;
};

// ---- name-value arguments ----

inline Variant text(std::u16string value) {
    return std::vector<std::u16string>{std::move(value)};
}

inline Variant texts(std::vector<std::u16string> values) {
    return values;
}

inline Variant element(ormel::ModelElement value) {
    return std::vector<ormel::ModelElement>{std::move(value)};
}

// ---- what a call raised ----

using support::emptyVariantText;
using support::message;
using support::nothing;
using support::Raised;

inline Raised internal(std::string kind, std::string text) {
    return {"internal:" + kind, {std::move(text)}};
}

template <class F>
Raised raisedBy(F&& call) {
    using foundation::core::except::detail::AnonymousInternalException;
    try {
        call();
    } catch (foundation::core::except::IMsgIDException const& error) {
        auto const& id = error.GetBaseMsgIDObj();
        return {id.catalog() + "/" + id.messageName(), id.arguments()};
    } catch (AnonymousInternalException<std::runtime_error> const& error) {
        return internal("runtime_error", error.std::runtime_error::what());
    } catch (AnonymousInternalException<std::invalid_argument> const& error) {
        return internal("invalid_argument", error.std::invalid_argument::what());
    } catch (AnonymousInternalException<std::logic_error> const& error) {
        return internal("logic_error", error.std::logic_error::what());
    } catch (std::exception const& error) {
        return {std::string("std:") + typeid(error).name(), {std::string(error.what())}};
    }
    return nothing;
}

}  // namespace fixture
