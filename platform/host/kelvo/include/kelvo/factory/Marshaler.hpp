#pragma once

// Conversions between argument slots and native values. Marshaler<Policy> holds the host's
// readers (FromM) and writers (ToM) of one kind of value; ArgumentTraits<T> picks, for a native
// type, how a generated invoker reads an input of that type and writes an output of it. The
// module adds its own policies and traits for the model's types.

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "kelvo/BindingRegistry.hpp"
#include "kelvo/Interned.hpp"
#include "kelvo/KvsInterface.hpp"
#include "kelvo/KvsValue.hpp"
#include "kelvo/ObjectArrays.hpp"
#include "kelvo/factory/Strings.hpp"
#include "kelvo/factory/Wrappable.hpp"
#include "kelvo/factory/zxArrayProxy.hpp"
#include "zx/Array.hpp"

namespace kelvo::factory {

struct HandlePolicy {};
struct UnicodeStringPolicy {};
struct StringCollectionPolicy {};

template <class Policy>
struct Marshaler;

namespace detail {

// The wrapper bound to element 0 under W's class, or null (empty array, unbound, other class,
// deleted). Inside a call it stays until the call returns (CallScope).
template <class W>
W* boundWrapper(zxArray_tag const* array) {
    if (array == nullptr || zxIsEmpty(array)) {
        return nullptr;
    }
    KvsInterfacePtr const element = omGetArrayElement(array, 0);
    if (!element) {
        return nullptr;
    }
    void* native = element->getBoundObject(internal::makeInterned(HandleTraits<W>::className()));
    return dynamic_cast<W*>(static_cast<full::Wrappable*>(native));
}

}  // namespace detail

template <>
struct Marshaler<HandlePolicy> {
    // Self: the wrapper bound to element 0, further elements ignored; null when there is none.
    template <class T>
    static T FromM(KvsValue const& slot) {
        static_assert(std::is_pointer_v<T>);
        return detail::boundWrapper<std::remove_pointer_t<T>>(slot.array);
    }
    // A new host object owning the wrapper, announced under W's class.
    template <class W>
    static void ToM(W* wrapper, KvsValue& out) {
        std::unique_ptr<full::Wrappable> owned(wrapper);
        out.array = basic::BindingRegistry::announce(
            owned.get(), internal::makeInterned(HandleTraits<W>::className()));
        owned.release();
    }
};

template <>
struct Marshaler<UnicodeStringPolicy> {
    template <class T>
    static T FromM(KvsValue const& slot) {
        return extractString(slot.array);
    }
    // A char array of the text up to its first null.
    static void ToM(std::u16string const& text, KvsValue& out);
};

template <>
struct Marshaler<StringCollectionPolicy> {
    // A null slot is an empty list; a string array gives its texts; a cell array gives the text of
    // each cell, and a cell that holds no text is the host's MustBeString error for its index.
    // Texts are read whole, nulls included, so that none names another object.
    template <class T>
    static T FromM(KvsValue const& slot) {
        return readTexts(slot.array);
    }
    // An N x 1 cell of texts (0 x 1 for none).
    static void ToM(std::vector<std::u16string> const& texts, KvsValue& out);

private:
    static std::vector<std::u16string> readTexts(zxArray_tag const* array);
};

// How a generated invoker reads inputs and writes outputs of type T.
template <class T>
struct ArgumentTraits;

template <>
struct ArgumentTraits<bool> {
    static bool read(KvsValue const& slot) { return slot.value != 0; }
};

template <>
struct ArgumentTraits<std::u16string> {
    static std::u16string read(KvsValue const& slot) {
        return Marshaler<UnicodeStringPolicy>::FromM<std::u16string>(slot);
    }
    static void write(std::u16string const& text, KvsValue& out) {
        Marshaler<UnicodeStringPolicy>::ToM(text, out);
    }
};

template <>
struct ArgumentTraits<std::vector<std::u16string>> {
    static std::vector<std::u16string> read(KvsValue const& slot) {
        return Marshaler<StringCollectionPolicy>::FromM<std::vector<std::u16string>>(slot);
    }
    static void write(std::vector<std::u16string> const& texts, KvsValue& out) {
        Marshaler<StringCollectionPolicy>::ToM(texts, out);
    }
};

template <>
struct ArgumentTraits<zxArrayProxy> {
    static zxArrayProxy read(KvsValue const& slot) { return zxArrayProxy(slot.array); }
};

// A wrapper input is read like self, without validation; a wrapper output is a new host object.
template <class W>
struct ArgumentTraits<W*> {
    static W* read(KvsValue const& slot) { return Marshaler<HandlePolicy>::FromM<W*>(slot); }
    static void write(W* wrapper, KvsValue& out) { Marshaler<HandlePolicy>::ToM(wrapper, out); }
};

}  // namespace kelvo::factory
