#pragma once

#include <any>
#include <concepts>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace varnock::utilities {

template <class T>
class any_of_base;

namespace detail {

template <class X>
struct is_any_of_base : std::false_type {};
template <class U>
struct is_any_of_base<any_of_base<U>> : std::true_type {};

}  // namespace detail

// A copyable value that owns one object of any class derived from T, in its concrete class, and
// hands it out as a T. Lets results of several concrete kinds travel by value in one vector. A
// holder of a holder (any_of_base<T> owning an any_of_base<U>, U derived from T) reaches through
// to the inner object.
template <class T>
class any_of_base {
public:
    using MutableAccess = std::function<T*(std::any&)>;
    using ReadAccess = std::function<T const*(std::any const&)>;
    using TypeAccess = std::function<std::type_info const&(std::any const&)>;

    // The three functions that interpret the owned std::any.
    struct TypeManager {
        MutableAccess mutableAccess;
        ReadAccess readAccess;
        TypeAccess typeAccess;
    };

    // Owns a D by value.
    template <class D>
    requires(std::derived_from<std::remove_cvref_t<D>, T> &&
             !detail::is_any_of_base<std::remove_cvref_t<D>>::value)
        any_of_base(D&& owned)  // NOLINT(google-explicit-constructor)
        : any_of_base(std::any(std::forward<D>(owned)),
                      getAnyTypeManager<std::remove_cvref_t<D>>()) {}

    // Owns a whole holder of U and reaches through it.
    template <class U>
    requires(!std::same_as<U, T> && std::derived_from<U, T>)
        any_of_base(any_of_base<U> holder)  // NOLINT(google-explicit-constructor)
        : any_of_base(std::any(std::move(holder)), getNestedAnyTypeManager<U>()) {}

    // Owns whatever value holds, interpreted by manager. Access through a manager made for
    // another class than the owned one throws std::bad_any_cast.
    any_of_base(std::any owned, TypeManager manager)
        : value(std::move(owned)),
          mutableAccess(std::move(manager.mutableAccess)),
          readAccess(std::move(manager.readAccess)),
          typeAccess(std::move(manager.typeAccess)) {}

    any_of_base(any_of_base const&) = default;
    any_of_base& operator=(any_of_base const&) = default;

    // A moved-from holder has no access functions, so using it throws std::bad_function_call
    // rather than reading an unspecified leftover.
    any_of_base(any_of_base&& other) noexcept
        : value(std::move(other.value)),
          mutableAccess(std::exchange(other.mutableAccess, nullptr)),
          readAccess(std::exchange(other.readAccess, nullptr)),
          typeAccess(std::exchange(other.typeAccess, nullptr)) {}
    any_of_base& operator=(any_of_base&& other) noexcept {
        if (this != &other) {
            value = std::move(other.value);
            mutableAccess = std::exchange(other.mutableAccess, nullptr);
            readAccess = std::exchange(other.readAccess, nullptr);
            typeAccess = std::exchange(other.typeAccess, nullptr);
        }
        return *this;
    }

    ~any_of_base() {
        // Functions go first, then the owned object.
        typeAccess = nullptr;
        readAccess = nullptr;
        mutableAccess = nullptr;
    }

    T* get() { return mutableAccess(value); }
    T const* get() const { return readAccess(value); }

    // The concrete class of the owned object; for a nested holder, that of the inner object.
    std::type_info const& type() const { return typeAccess(value); }

    // Access to an owned D; anything but exactly a D throws std::bad_any_cast.
    template <class D>
    requires std::derived_from<D, T>
    static TypeManager getAnyTypeManager() {
        return TypeManager{
            [](std::any& value) -> T* {
                D* owned = std::any_cast<D>(&value);
                if (owned == nullptr) {
                    throw std::bad_any_cast();
                }
                return owned;
            },
            [](std::any const& value) -> T const* {
                D const* owned = std::any_cast<D>(&value);
                if (owned == nullptr) {
                    throw std::bad_any_cast();
                }
                return owned;
            },
            [](std::any const& value) -> std::type_info const& { return value.type(); }};
    }

    // Access through an owned any_of_base<U>; anything but such a holder, or a holder that
    // answers null, throws std::bad_any_cast.
    template <class U>
    requires std::derived_from<U, T>
    static TypeManager getNestedAnyTypeManager() {
        return TypeManager{
            [](std::any& value) -> T* { return nonNull(innerHolder<U>(value).get()); },
            [](std::any const& value) -> T const* { return nonNull(innerHolder<U>(value).get()); },
            [](std::any const& value) -> std::type_info const& {
                return innerHolder<U>(value).type();
            }};
    }

private:
    template <class U, class A>
    static auto& innerHolder(A& value) {
        auto* holder = std::any_cast<any_of_base<U>>(&value);
        if (holder == nullptr) {
            throw std::bad_any_cast();
        }
        return *holder;
    }

    template <class P>
    static P* nonNull(P* pointer) {
        if (pointer == nullptr) {
            throw std::bad_any_cast();
        }
        return pointer;
    }

    std::any value;
    MutableAccess mutableAccess;
    ReadAccess readAccess;
    TypeAccess typeAccess;
};

}  // namespace varnock::utilities
