/*
 * Turns native factories, member functions and property accessors into descriptions the host can
 * call. A method stores a type-erased invoker with two data words; on a call, Invoker rebuilds the
 * typed pointer from those words, reads the argument slots, checks self and writes the result
 * back. Properties take a parallel path: PropertyImpl forwards to a Getter or Setter whose typed
 * subclass converts values with PropertyValueTraits. Both paths open a CallScope first, so that
 * wrappers read from the host last until the native operation returns.
 */
#pragma once

// The member descriptions of the module's classes: constructors, methods and properties, and the
// generated invokers behind them.

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "kelvo/BindingRegistry.hpp"
#include "kelvo/CallScope.hpp"
#include "kelvo/Interned.hpp"
#include "kelvo/KvsClass.hpp"
#include "kelvo/KvsInfo.hpp"
#include "kelvo/KvsInterface.hpp"
#include "kelvo/KvsMethodSignature.hpp"
#include "kelvo/ObjectArrays.hpp"
#include "kelvo/factory/Marshaler.hpp"
#include "kelvo/factory/Wrappable.hpp"

namespace kelvo {

// A list of host interfaces that shares its storage between copies.
template <class T>
class Enumeration {
public:
    Enumeration() = default;
    explicit Enumeration(std::vector<T> items)
        : list_(std::make_shared<std::vector<T>>(std::move(items))) {}
    // A default-constructed list has no storage at all, so the null check makes it count as empty.
    std::size_t size() const { return list_ ? list_->size() : 0; }

private:
    std::shared_ptr<std::vector<T>> list_;
};

}  // namespace kelvo

namespace kelvo::factory {

struct MethodAttributes {
    std::uint32_t word = 0;
};

// The bit that hides a method.
inline constexpr std::uint32_t hiddenMethodBit = 0x1000;

// A constructor or method description of the module.
class KelvoMethod : public KvsMethodInfo {
public:
    KelvoMethod(std::string name, MethodAttributes attributes, std::string description);
    ~KelvoMethod() override;

    char const* getName() const override { return name_.c_str(); }
    char const* getDescription() const override { return description_.c_str(); }
    KvsMethodSignature* getMethodSignature() const override { return signature_; }
    bool isDestructible() const override { return false; }
    bool isVisible() const override { return (attributes_.word & hiddenMethodBit) == 0; }

    void setSignature(KvsMethodSignature* signature);
    MethodAttributes getAttributes() const { return attributes_; }

protected:
    std::string name_;
    std::string description_;
    KvsMethodSignature* signature_ = nullptr;
    MethodAttributes attributes_;
};

namespace impl {

// What an invoker is handed with every call: a factory, or a member function of the wrapper.
using DataWords = std::array<std::uintptr_t, 2>;
using InvokerFunction = void (*)(DataWords const& data, KvsClient* client, int& nlhs, KvsValue* out,
                                 int nrhs, KvsValue const* in);

// Packs a pointer into two words so that one InvokerFunction type can serve factories and member
// functions alike. On a 64-bit platform a plain function pointer fills one word and the other
// stays zero; a member function pointer may need both. The assertion rejects anything larger or
// not trivially copyable.
template <class T>
DataWords toDataWords(T const& value) {
    static_assert(sizeof(T) <= sizeof(DataWords) && std::is_trivially_copyable_v<T>);
    DataWords words{};
    std::memcpy(words.data(), &value, sizeof value);
    return words;
}

// The bytes are copied back unchecked, so T must be the very type that was packed. Copying also
// works for member function pointers, which cannot be cast to integers.
template <class T>
T fromDataWords(DataWords const& words) {
    T value;
    std::memcpy(&value, words.data(), sizeof value);
    return value;
}

// A method that hands every call to its invoker together with the invoker's data words. The call
// holds the objects its invoker reads until it returns.
class InvokedMethod : public KelvoMethod {
public:
    using KelvoMethod::KelvoMethod;
    // The words must come from the same pointer type the invoker was instantiated for, as nothing
    // detects a mismatch at run time.
    void setInvoker(InvokerFunction invoker, DataWords data) {
        invoker_ = invoker;
        data_ = data;
    }
    // The invoker is called without a null check, so setInvoker() has to come first.
    void invoke(KvsClient* client, int& nlhs, KvsValue* out, int nrhs,
                KvsValue const* in) override {
        // Declared ahead of the invoker call so that it is destroyed after it, also when the
        // invoker throws.
        CallScope const call;
        invoker_(data_, client, nlhs, out, nrhs, in);
    }

private:
    InvokerFunction invoker_ = nullptr;
    DataWords data_{};
};

class KelvoConstructor : public InvokedMethod {
public:
    using InvokedMethod::InvokedMethod;
};

class MethodImpl : public InvokedMethod {
public:
    // Built hidden, then made visible in its own word.
    MethodImpl(std::string name, std::string description)
        : InvokedMethod(std::move(name), MethodAttributes{hiddenMethodBit},
                        std::move(description)) {
        // Clearing 0x1000 from a word of 0x1000 leaves 0, so isVisible() turns true.
        attributes_.word &= ~hiddenMethodBit;
    }
};

template <class M>
struct MemberTraits;
// Arguments are decayed so that they can be stored: an operation taking (std::u16string const&,
// bool) gives a tuple of std::u16string and bool.
template <class W, class R, class... Args>
struct MemberTraits<R (W::*)(Args...)> {
    using Wrapper = W;
    using Result = R;
    using Arguments = std::tuple<std::decay_t<Args>...>;
};
// A const operation has the same parts, so it inherits them from the non-const form.
template <class W, class R, class... Args>
struct MemberTraits<R (W::*)(Args...) const> : MemberTraits<R (W::*)(Args...)> {};

// Two factory shapes are accepted: one without input, marked by void, and one taking a single
// wrapper pointer. Another shape fails to compile, because the primary template is left undefined.
template <class T>
struct FactoryTraits;
template <class W>
struct FactoryTraits<W* (*)()> {
    using Wrapper = W;
    using Input = void;
};
template <class W, class P>
struct FactoryTraits<W* (*)(P*)> {
    using Wrapper = W;
    using Input = P;
};

struct Invoker {
    // A signature with the output, the self type when there is one (null for constructors), then
    // the inputs in order.
    static KvsMethodSignature* createSignature(std::string const& description, char const* output,
                                               char const* self,
                                               std::vector<char const*> const& inputs);

    // Binds the host object under construction (out[0]) to a new wrapper from the factory.
    template <class F>
    static void construct(DataWords const& data, KvsClient* /*client*/, int& nlhs, KvsValue* out,
                          int nrhs, KvsValue const* in) {
        using Traits = FactoryTraits<F>;
        using W = typename Traits::Wrapper;
        auto const factory = fromDataWords<F>(data);
        auto const classId = internal::makeInterned(HandleTraits<W>::className());
        W* wrapper = nullptr;
        if constexpr (std::is_void_v<typename Traits::Input>) {
            (void)nrhs;
            (void)in;
            (void)omGetArrayElement(out[0].array, 0)->getBoundObject(classId);
            wrapper = factory();
        } else {
            using P = typename Traits::Input;
            // With no argument the input is null, and the validation below refuses it just as it
            // refuses a wrapper whose host object is gone, so the factory is not run.
            P* input = nrhs < 1 ? nullptr : Marshaler<HandlePolicy>::FromM<P*>(in[0]);
            impl::validateSelfPointer(input);
            (void)omGetArrayElement(out[0].array, 0)->getBoundObject(classId);
            wrapper = factory(input);
        }
        // Held as a Wrappable so that the wrapper is deleted if the announcement throws. Once that
        // has succeeded, release() leaves the wrapper to its binding.
        std::unique_ptr<full::Wrappable> owned(wrapper);
        basic::BindingRegistry::announceForConstructor(owned.get(), classId, out[0], true);
        owned.release();
        // A caller that asked for no output still gets the object, so a count of 0 becomes 1; a
        // larger count stays as it is.
        if (nlhs == 0) {
            nlhs = 1;
        }
    }

    // Reads self and every declared input, validates self, calls the wrapper operation and
    // writes its result.
    template <class M>
    static void invoke(DataWords const& data, KvsClient* /*client*/, int& nlhs, KvsValue* out,
                       int /*nrhs*/, KvsValue const* in) {
        using Traits = MemberTraits<M>;
        using W = typename Traits::Wrapper;
        using R = typename Traits::Result;
        auto const member = fromDataWords<M>(data);
        W* self = Marshaler<HandlePolicy>::FromM<W*>(in[0]);
        // Slot 0 is self, so the inputs begin at in + 1. The slot count is not looked at: for n
        // declared arguments the caller must supply n + 1 slots. Reading comes before the check of
        // self, so a refused text argument is reported ahead of an invalid self.
        auto arguments = readArguments<typename Traits::Arguments>(
            in + 1, std::make_index_sequence<std::tuple_size_v<typename Traits::Arguments>>());
        validateSelfPointer(self);
        // The arguments are passed as lvalues from the tuple, so reference parameters stay valid
        // for the whole call; decltype(auto) lets a returned reference through without a copy.
        auto call = [&](auto&... args) -> decltype(auto) { return (self->*member)(args...); };
        if constexpr (std::is_void_v<R>) {
            std::apply(call, arguments);
        } else {
            // The result is written while self and the arguments still exist, which matters when
            // the operation returns a reference into one of them.
            ArgumentTraits<std::decay_t<R>>::write(std::apply(call, arguments), out[0]);
            if (nlhs == 0) {
                nlhs = 1;
            }
        }
    }

private:
    template <class Tuple, std::size_t... I>
    static Tuple readArguments(KvsValue const* in, std::index_sequence<I...>) {
        // Braced initialisation reads the inputs in declaration order.
        return Tuple{readArgument<std::tuple_element_t<I, Tuple>>(in[I], I + 1)...};
    }

    // Readers that report a refused argument take its position (self is 0).
    template <class T>
    static T readArgument(KvsValue const& slot, std::size_t position) {
        // Decided at compile time. With two inputs, in[1] is read as position 1 and in[2] as
        // position 2; traits without a two-argument read, such as those for bool and text, get the
        // slot alone.
        if constexpr (requires { ArgumentTraits<T>::read(slot, position); }) {
            return ArgumentTraits<T>::read(slot, position);
        } else {
            return ArgumentTraits<T>::read(slot);
        }
    }
};

// The host type and conversions of a property value of type T.
template <class T>
struct PropertyValueTraits;

template <>
struct PropertyValueTraits<bool> {
    static char const* typeName() { return "logical scalar"; }
    static KvsValue toHost(bool value) {
        KvsValue slot;
        slot.value = value ? 1 : 0;
        return slot;
    }
    // Anything but 0 reads as true, so a slot holding 2 goes back to the host as 1.
    static bool fromHost(KvsValue slot) { return slot.value != 0; }
    // A bool travels in slot.value and owns no array, so there is nothing to free.
    static void release(KvsValue&) {}
};

template <>
struct PropertyValueTraits<std::u16string> {
    static char const* typeName() { return "KelvoFactoryString scalar"; }
    static KvsValue toHost(std::u16string const& value);
    static std::u16string fromHost(KvsValue slot) {
        return Marshaler<UnicodeStringPolicy>::FromM<std::u16string>(slot);
    }
    static void release(KvsValue& slot);
};

// A value filled by get() has to go back through release() of the same getter, because how it is
// freed depends on the property's type.
class Getter {
public:
    virtual void get(KvsInterface* object, KvsValue& value) = 0;
    virtual char const* getTypeName() const = 0;
    virtual ~Getter() = default;
    virtual void release(KvsValue& value) = 0;
    virtual Enumeration<KvsInterface*> getInterfaces(KvsInterface* object) = 0;
    virtual void* getExtras() const { return nullptr; }
};

class Setter {
public:
    virtual void set(KvsInterface* object, KvsValue value) = 0;
    virtual char const* getTypeName() const = 0;
    virtual ~Setter() = default;
};

// The counterpart of the handle marshaler's reader for property access, which arrives with a host
// object instead of a slot. A null object, a missing binding or a wrapper of another type gives
// null, which the callers turn into an error with validateSelfPointer(). The native pointer is
// cast to Wrappable first because Invoker::construct hands wrappers over under that type.
template <class W>
W* boundSelf(KvsInterface* object) {
    if (object == nullptr) {
        return nullptr;
    }
    void* native = object->getBoundObject(internal::makeInterned(HandleTraits<W>::className()));
    return dynamic_cast<W*>(static_cast<full::Wrappable*>(native));
}

template <class T, class W>
class ClassGetter : public Getter {
public:
    using Operation = T (W::*)() const;
    explicit ClassGetter(Operation operation) : operation_(operation) {}

    // Opens no CallScope of its own, relying on the one in PropertyImpl::getValue().
    void get(KvsInterface* object, KvsValue& value) override {
        W* self = boundSelf<W>(object);
        validateSelfPointer(self);
        value = PropertyValueTraits<T>::toHost((self->*operation_)());
    }
    char const* getTypeName() const override { return PropertyValueTraits<T>::typeName(); }
    void release(KvsValue& value) override {
        if (releaseHook_ != nullptr) {
            releaseHook_(value);
        }
        PropertyValueTraits<T>::release(value);
    }
    // PropertyImpl does not forward this call, so the scope that getValue() would supply is opened
    // here.
    Enumeration<KvsInterface*> getInterfaces(KvsInterface* object) override {
        CallScope const call;
        W* self = boundSelf<W>(object);
        validateSelfPointer(self);
        (void)(self->*operation_)();
        // The operation has run, so an error it raises surfaces here too, but its value is dropped
        // and the list is empty.
        return {};
    }

private:
    Operation operation_;
    void (*releaseHook_)(KvsValue&) = nullptr;
};

template <class T, class W>
class ClassSetter : public Setter {
public:
    using Operation = void (W::*)(T);
    explicit ClassSetter(Operation operation) : operation_(operation) {}

    void set(KvsInterface* object, KvsValue value) override {
        W* self = boundSelf<W>(object);
        // Converted before self is checked, so text that cannot be read raises its own error even
        // when self is invalid as well.
        T converted = PropertyValueTraits<T>::fromHost(value);
        validateSelfPointer(self);
        (self->*operation_)(std::move(converted));
    }
    char const* getTypeName() const override { return PropertyValueTraits<T>::typeName(); }

private:
    Operation operation_;
};

class PropertyImplBase : public KvsPropInfo {};

// Attribute bits of a property word; visibility is held inverted.
inline constexpr std::uint32_t hiddenPropertyBit = 0x1;
inline constexpr std::uint32_t constantPropertyBit = 0x2;
inline constexpr std::uint32_t dependentPropertyBit = 0x4;
// A word of 0x6 is a constant, dependent property that is visible and not hidden, while 0x9 sets
// both hidden and invisible. Neither of those two bits implies the other.
inline constexpr std::uint32_t invisiblePropertyBit = 0x8;

class PropertyImpl : public PropertyImplBase {
public:
    // Takes over both accessors. They are dereferenced without a check: getTypeName() and the
    // value calls need a getter, setValue() and getSetter() need a setter.
    PropertyImpl(std::string name, std::string description, std::uint32_t attributes,
                 std::unique_ptr<Getter> getter, std::unique_ptr<Setter> setter)
        : name_(std::move(name)),
          description_(std::move(description)),
          attributes_(attributes),
          getter_(std::move(getter)),
          setter_(std::move(setter)) {}

    char const* getName() const override { return name_.c_str(); }
    char const* getDescription() const override { return description_.c_str(); }
    bool isHidden() const override { return (attributes_ & hiddenPropertyBit) != 0; }
    bool isVisible() const override { return (attributes_ & invisiblePropertyBit) == 0; }
    bool isConstant() const override { return (attributes_ & constantPropertyBit) != 0; }
    bool isDependent() const override { return (attributes_ & dependentPropertyBit) != 0; }
    char const* getTypeName() const override { return getter_->getTypeName(); }
    void getValue(KvsInterface* object, KvsValue& value) override {
        CallScope const call;
        getter_->get(object, value);
    }
    void setValue(KvsInterface* object, KvsValue value) override {
        CallScope const call;
        setter_->set(object, value);
    }
    void releaseValue(KvsValue& value) override { getter_->release(value); }
    Getter& getGetter() const { return *getter_; }
    Setter& getSetter() const { return *setter_; }

private:
    std::string name_;
    std::string description_;
    std::uint32_t attributes_;
    std::unique_ptr<Getter> getter_;
    std::unique_ptr<Setter> setter_;
};

}  // namespace impl

}  // namespace kelvo::factory
