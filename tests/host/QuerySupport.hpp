#pragma once

// Host queries in tests: the host functions where, is and isNot, the native side of their
// objects, and outcomes of applying a condition or a query that tables can compare.

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "HostSupport.hpp"
#include "foundation/core/except/AnonymousInternalException.hpp"
#include "foundation/core/except/IException.hpp"
#include "host/query/ConditionWrapper.hpp"
#include "host/query/ElementQueryWrapper.hpp"
#include "kelvo/BindingRegistry.hpp"
#include "kelvo/KvsDictionary.hpp"
#include "kelvo/factory/Marshaler.hpp"
#include "resource_core/BaseMsgID.hpp"

namespace host {

using varnock::repository::internal::kx::ConditionWrapper;
using varnock::repository::internal::kx::ElementQueryWrapper;
using varnock::repository::internal::kx::IConditionWrapper;
using varnock::repository::internal::kx::IElementQueryWrapper;
using varnock::repository::internal::kx::PropertyCondition;
using varnock::utilities::types::Variant;

inline constexpr char const* conditionClass = "varnock.internal.repository.query.Condition";
inline constexpr char const* elementQueryClass = "varnock.internal.repository.query.ElementQuery";

inline Array is(zxArray_tag* value) {
    return driver::callFunction("targetrepository.query.is", {value});
}
inline Array isNot(zxArray_tag* value) {
    return driver::callFunction("targetrepository.query.isNot", {value});
}
inline Array where(std::u16string const& property, zxArray_tag* condition) {
    return driver::callFunction("targetrepository.query.where", {text(property).get(), condition});
}

// The native side of element 0, or null.
template <class W>
W* wrapperOf(zxArray_tag const* object) {
    return kelvo::factory::detail::boundWrapper<W>(object);
}

// A host object over a native condition or query, as is, isNot and where make them.
inline Array hostCondition(PropertyCondition condition, Variant value = {}) {
    auto* wrapper = new ConditionWrapper(std::make_shared<PropertyCondition>(std::move(condition)),
                                         std::make_shared<Variant>(std::move(value)));
    return Array(kelvo::factory::basic::BindingRegistry::announce(
        static_cast<kelvo::factory::full::Wrappable*>(wrapper),
        kelvo::internal::makeInterned(conditionClass)));
}

inline Array hostQuery(varnock::repository::query::ElementQuery query) {
    auto* wrapper =
        new ElementQueryWrapper(std::make_shared<varnock::repository::query::ElementQuery>(query));
    return Array(kelvo::factory::basic::BindingRegistry::announce(
        static_cast<kelvo::factory::full::Wrappable*>(wrapper),
        kelvo::internal::makeInterned(elementQueryClass)));
}

// A condition that keeps every value it is handed and accepts it.
inline PropertyCondition recorder(std::shared_ptr<std::vector<Variant>> const& seen) {
    return PropertyCondition([seen](Variant* value) {
        seen->push_back(*value);
        return true;
    });
}

inline std::string argumentText(resource_core::BaseMsgID::Argument const& argument) {
    return std::visit(
        [](auto const& value) -> std::string {
            using A = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<A, std::u16string>) {
                return bq::i18n::to_string(value);
            } else if constexpr (std::is_same_v<A, std::string>) {
                return value;
            } else {
                return std::to_string(value);
            }
        },
        argument);
}

// "true" or "false"; "catalog/name(arguments)" of a message failure; "internal: text" of an
// internal failure; "bad_variant_access" or "bad_function_call".
inline std::string outcome(std::function<bool()> const& test) {
    try {
        return test() ? "true" : "false";
    } catch (foundation::core::except::IMsgIDException const& e) {
        auto const& id = e.GetBaseMsgIDObj();
        std::string text = id.catalog() + "/" + id.messageName() + "(";
        for (std::size_t i = 0; i < id.arguments().size(); ++i) {
            text += (i == 0 ? "" : ", ") + argumentText(id.arguments()[i]);
        }
        return text + ")";
    } catch (std::bad_variant_access const&) {
        return "bad_variant_access";
    } catch (std::bad_function_call const&) {
        return "bad_function_call";
    } catch (std::exception const& e) {
        return std::string("internal: ") + e.what();
    }
}

// The host condition applied to a property value.
inline std::string applied(zxArray_tag const* condition, Variant property) {
    auto const native = wrapperOf<IConditionWrapper>(condition)->getCondition();
    return outcome([&] { return (*native)(&property); });
}

inline std::string negated(std::string const& result) {
    return result == "true" ? "false" : result == "false" ? "true" : result;
}

}  // namespace host
