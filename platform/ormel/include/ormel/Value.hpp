#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "bq/numeric/IntegerFromDouble.hpp"

#include "ormel/ModelElement.hpp"
#include "ormel/ValueMeta.hpp"
#include "ormel/detail/PrimitiveTraits.hpp"
#include "ormel/meta/Class.hpp"
#include "ormel/meta/PrimitiveType.hpp"
#include "ormel/meta/Property.hpp"
#include "ormel/meta/Type.hpp"
#include "ormel/services/hashers/ORMELHasher.hpp"

namespace ormel {

class CollectionBase;
class AbstractPrimitiveCollection;
class ReferenceCollection;
template <class T>
class PrimitiveSequence;

namespace detail {
template <class X>
struct IsPrimitiveSequenceRef : std::false_type {};
template <class T>
struct IsPrimitiveSequenceRef<PrimitiveSequence<T>&> : std::true_type {
    using Element = T;
};
}  // namespace detail

// One property value: a single datum, a plain sequence of data (a
// std::vector<T>), or a live collection object of an element.
//
// Kinds: 0 no value (a default-constructed Value); 1 one datum, which may be
// absent; 2 a sequence, plain or a collection object; 3 an unordered
// collection object. The collection flag is set for collection objects.
// Single data and plain sequences are held by the value; a value of a
// numeric primitive type holds that type's C++ type and a value of an
// enumeration holds int. A collection value keeps its owner element alive.
class Value {
public:
    static constexpr std::int32_t noValueKind = 0;
    static constexpr std::int32_t singleKind = 1;
    static constexpr std::int32_t sequenceKind = 2;
    static constexpr std::int32_t setKind = 3;

    // The operations a value carries for its datum.
    struct DatumOps {
        std::type_info const* type;
        void (*destroyAt)(void* datum) noexcept;
        void (*copyTo)(void const* source, void* target);
        void (*moveTo)(void* source, void* target) noexcept;
        bool (*compare)(void const* a, void const* b);
        std::uint64_t (*hash)(void const* datum);
        void* (*clone)(void const* datum);
        void (*deleter)(void* datum);
        // The datum as an element handle; null for other data.
        ModelElement const* (*element)(void const* datum) noexcept;
    };

    Value() noexcept {}
    Value(Value const& other);
    Value(Value&& other) noexcept;
    Value& operator=(Value const& other);
    Value& operator=(Value&& other) noexcept;
    ~Value() { clear(); }

    // A single value of type holding datum: one of the eleven primitive types
    // or an element handle. Integers typed by an enumeration are stored as int.
    // A real for an integer type is truncated toward zero; one that does not
    // fit the type that way (NaN, an infinity, beyond its range) raises
    // CannotCastIncompatibleTypes unconverted.
    template <class T>
    static Value create(meta::Type const& type, T const& datum);
    static Value create(meta::Type const& type, char16_t const* text) {
        return create(type, std::u16string(text));
    }
    // A single value holding element, typed by the element's own class, or by
    // typeWhenEmpty when the handle is empty. It carries the datum operations
    // of H.
    template <class H>
    static Value createElement(H const& element, meta::Type const& typeWhenEmpty);
    // A single value of type without datum.
    static Value createEmpty(meta::Type const& type);
    // The value that unsets the property: for a single-valued property kind 1
    // without datum; for a many-valued one an empty plain sequence kind
    // without datum.
    static Value createEmptyValue(meta::Property const& property);
    // A plain sequence (kind 2, collection flag clear, std::vector<T> datum).
    // Items convert to the type as create converts a datum.
    template <class T>
    static Value createSequence(meta::Type const& type, std::vector<T> items);
    // A collection value (collection flag set) over a live collection object
    // of owner; collection may be null.
    static Value createCollection(meta::Type const& type, std::int32_t kind,
                                  CollectionBase* collection, ModelElement owner,
                                  meta::Property property = {});

    ValueMeta const& getMeta() const noexcept { return meta_; }
    meta::Type const& getType() const noexcept { return meta_.getType(); }
    meta::Property const& getProperty() const noexcept { return meta_.getProperty(); }
    std::int32_t getKind() const noexcept { return kind_; }
    bool isCollection() const noexcept { return collection_; }
    bool hasDatum() const noexcept { return datum_ != nullptr; }
    // The datum, the plain sequence or the collection object; may be null.
    void const* getDatum() const noexcept { return datum_; }
    // Null for collection values and values without datum.
    DatumOps const* getDatumOps() const noexcept { return ops_; }
    // The datum when it is exactly a T, else null.
    template <class T>
    T const* getDatumAs() const noexcept {
        if (ops_ == nullptr || *ops_->type != typeid(T)) {
            return nullptr;
        }
        return static_cast<T const*>(datum_);
    }
    // The element a single value holds; empty otherwise.
    ModelElement getElement() const;

    // The collection object, checked: null when the value holds none or one
    // of another kind.
    CollectionBase* getCollection() const noexcept;
    AbstractPrimitiveCollection* getPrimitiveCollection() const noexcept;
    ReferenceCollection* getReferenceCollection() const noexcept;
    template <class T>
    PrimitiveSequence<T>* getPrimitiveSequence() const noexcept;
    // The items of a plain sequence as T (integers of an enumeration are
    // converted). Raises CannotCastIncompatibleTypes when it is none.
    template <class T>
    std::vector<T> getSequence() const;

    // Whether the value may be taken as X; X is a primitive type, an element
    // handle type, std::vector<T>, PrimitiveSequence<T>&,
    // AbstractPrimitiveCollection& or ReferenceCollection&.
    template <class X>
    bool isCompatible() const noexcept;
    // For element handle types: exactMatch asks for X's very class.
    template <class X>
    bool isCompatible(bool exactMatch) const noexcept;
    // Raises CannotCastIncompatibleTypes with the type's qualified name (an
    // empty text for a value without type) when isCompatible<X>() is false.
    template <class X>
    void checkCompatible() const {
        if (!isCompatible<X>()) {
            raiseIncompatible();
        }
    }
    // checkCompatible<T>(), then the datum as T: the zero value when absent;
    // for element handle types the element (or an empty handle).
    template <class T>
    T getValue() const;

    // Same kind, flag and type (identity), and equal data (collections item
    // by item).
    bool operator==(Value const& other) const;
    // 0 without datum.
    std::uint64_t hash() const;

    // The datum operations for T = the eleven primitive types, element handle
    // types and std::vector of them.
    template <class T>
    static bool genericComparator(void const* a, void const* b);
    template <class T>
    static std::uint64_t genericHasher(void const* datum);
    template <class T>
    static void* genericCloner(void const* datum);
    template <class T>
    static void genericDeleter(void* datum);
    template <class T>
    static DatumOps const& datumOps();

    [[noreturn]] void raiseIncompatible() const;

private:
    friend struct detail::ElementAccess;
    static constexpr std::size_t bufferSize = 40;

    template <class T>
    void emplace(T&& datum) {
        using D = std::remove_cvref_t<T>;
        static_assert(sizeof(D) <= bufferSize && alignof(D) <= alignof(std::max_align_t));
        ::new (static_cast<void*>(buffer_)) D(std::forward<T>(datum));
        datum_ = buffer_;
        ops_ = &datumOps<D>();
    }
    template <class T>
    void emplaceConverted(T const& datum);
    void clear() noexcept;
    meta::TypeImpl const* typeImpl() const noexcept { return meta_.getType().get(); }

    ValueMeta meta_;
    std::int32_t kind_ = noValueKind;
    bool collection_ = false;
    void* datum_ = nullptr;
    DatumOps const* ops_ = nullptr;
    ModelElement owner_;
    alignas(std::max_align_t) unsigned char buffer_[bufferSize];
};

// ---------------------------------------------------------------------------

template <class T>
bool Value::genericComparator(void const* a, void const* b) {
    if (a == nullptr || b == nullptr) {
        return a == nullptr && b == nullptr;
    }
    T const& x = *static_cast<T const*>(a);
    T const& y = *static_cast<T const*>(b);
    if constexpr (detail::isElementHandle_v<T>) {
        return x.get() == y.get();
    } else {
        return x == y;
    }
}

template <class T>
std::uint64_t Value::genericHasher(void const* datum) {
    T const& v = *static_cast<T const*>(datum);
    if constexpr (std::is_same_v<T, bool>) {
        return v ? 1U : 0U;
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(v));
    } else if constexpr (std::is_integral_v<T>) {
        return static_cast<std::uint64_t>(v);
    } else if constexpr (std::is_same_v<T, double>) {
        return std::hash<double>{}(v);
    } else if constexpr (std::is_same_v<T, std::u16string>) {
        return std::hash<std::u16string>{}(v);
    } else if constexpr (detail::isElementHandle_v<T>) {
        return v ? services::hashers::ORMELHasher{}(v.get()->getElementId()) : 0U;
    } else {
        static_assert(detail::IsVector<T>::value, "no datum operations for this type");
        using E = typename detail::IsVector<T>::Element;
        std::uint64_t h = v.size();
        for (auto const& item : v) {
            E const& e = item;
            h ^= genericHasher<E>(&e) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        }
        return h;
    }
}

template <class T>
void* Value::genericCloner(void const* datum) {
    return datum == nullptr ? nullptr : new T(*static_cast<T const*>(datum));
}

template <class T>
void Value::genericDeleter(void* datum) {
    delete static_cast<T*>(datum);
}

template <class T>
Value::DatumOps const& Value::datumOps() {
    static DatumOps const ops = [] {
        DatumOps o{
            &typeid(T),
            [](void* d) noexcept { static_cast<T*>(d)->~T(); },
            [](void const* s, void* t) { ::new (t) T(*static_cast<T const*>(s)); },
            [](void* s, void* t) noexcept { ::new (t) T(std::move(*static_cast<T*>(s))); },
            &genericComparator<T>,
            &genericHasher<T>,
            &genericCloner<T>,
            &genericDeleter<T>,
            nullptr,
        };
        if constexpr (detail::isElementHandle_v<T>) {
            o.element = [](void const* d) noexcept -> ModelElement const* {
                return static_cast<ModelElement const*>(static_cast<T const*>(d));
            };
        }
        return o;
    }();
    return ops;
}

namespace detail {

// Converts an arithmetic datum to the C++ type of a numeric primitive kind.
template <class F>
decltype(auto) visitPrimitiveKind(meta::PrimitiveKind kind, F&& f) {
    using K = meta::PrimitiveKind;
    switch (kind) {
        case K::Boolean:
            return f(static_cast<bool*>(nullptr));
        case K::Integer8:
            return f(static_cast<signed char*>(nullptr));
        case K::Integer16:
            return f(static_cast<short*>(nullptr));
        case K::Integer:
            return f(static_cast<int*>(nullptr));
        case K::Integer64:
            return f(static_cast<long*>(nullptr));
        case K::UInteger8:
            return f(static_cast<unsigned char*>(nullptr));
        case K::UInteger16:
            return f(static_cast<unsigned short*>(nullptr));
        case K::UnlimitedNatural:
            return f(static_cast<unsigned int*>(nullptr));
        case K::UInteger64:
            return f(static_cast<unsigned long*>(nullptr));
        case K::Real:
            return f(static_cast<double*>(nullptr));
        case K::String:
            break;
    }
    return f(static_cast<std::u16string*>(nullptr));
}

}  // namespace detail

template <class T>
void Value::emplaceConverted(T const& datum) {
    auto const* type = typeImpl();
    if constexpr (std::is_arithmetic_v<T>) {
        if (type != nullptr && type->isEnum()) {
            if constexpr (detail::isInteger_v<T>) {
                emplace(static_cast<int>(datum));
                return;
            }
        } else if (type != nullptr && type->getCategory() == meta::TypeCategory::Primitive) {
            auto kind = static_cast<meta::PrimitiveTypeImpl const*>(type)->getPrimitiveKind();
            if (kind != meta::PrimitiveKind::String && kind != detail::PrimitiveTraits<T>::kind) {
                detail::visitPrimitiveKind(kind, [&](auto* tag) {
                    using R = std::remove_pointer_t<decltype(tag)>;
                    if constexpr (std::is_arithmetic_v<R>) {
                        if constexpr (std::is_floating_point_v<T> && detail::isInteger_v<R>) {
                            if (!bq::numeric::integerFromDouble<R>(datum)) {
                                raiseIncompatible();
                            }
                        }
                        emplace(static_cast<R>(datum));
                    }
                });
                return;
            }
        }
    }
    emplace(T(datum));
}

template <class T>
Value Value::create(meta::Type const& type, T const& datum) {
    static_assert(detail::isPrimitive_v<T> || detail::isElementHandle_v<T>,
                  "a single value holds a primitive or an element handle");
    Value v;
    v.meta_ = ValueMeta(type, type, {});
    v.kind_ = singleKind;
    if constexpr (detail::isPrimitive_v<T>) {
        v.emplaceConverted(datum);
    } else {
        v.emplace(T(datum));
    }
    return v;
}

template <class H>
Value Value::createElement(H const& element, meta::Type const& typeWhenEmpty) {
    static_assert(detail::isElementHandle_v<H>);
    Value v;
    meta::Type type = element ? meta::Type(element.get()->getMetaClass()) : typeWhenEmpty;
    v.meta_ = ValueMeta(type, typeWhenEmpty, {});
    v.kind_ = singleKind;
    v.emplace(H(element));
    return v;
}

template <class T>
Value Value::createSequence(meta::Type const& type, std::vector<T> items) {
    static_assert(detail::isPrimitive_v<T> || detail::isElementHandle_v<T>);
    Value v;
    v.meta_ = ValueMeta(type, type, {});
    v.kind_ = sequenceKind;
    auto const* impl = v.typeImpl();
    if constexpr (detail::isInteger_v<T> && !std::is_same_v<T, int>) {
        if (impl != nullptr && impl->isEnum()) {
            v.emplace(std::vector<int>(items.begin(), items.end()));
            return v;
        }
    }
    if constexpr (std::is_arithmetic_v<T>) {
        if (impl != nullptr && impl->getCategory() == meta::TypeCategory::Primitive) {
            auto kind = static_cast<meta::PrimitiveTypeImpl const*>(impl)->getPrimitiveKind();
            if (kind != meta::PrimitiveKind::String && kind != detail::PrimitiveTraits<T>::kind) {
                detail::visitPrimitiveKind(kind, [&](auto* tag) {
                    using R = std::remove_pointer_t<decltype(tag)>;
                    if constexpr (std::is_arithmetic_v<R>) {
                        if constexpr (std::is_floating_point_v<T> && detail::isInteger_v<R>) {
                            for (T const item : items) {
                                if (!bq::numeric::integerFromDouble<R>(item)) {
                                    v.raiseIncompatible();
                                }
                            }
                        }
                        v.emplace(std::vector<R>(items.begin(), items.end()));
                    }
                });
                return v;
            }
        }
    }
    v.emplace(std::move(items));
    return v;
}

template <class T>
std::vector<T> Value::getSequence() const {
    if (kind_ >= sequenceKind && !collection_) {
        if (auto const* items = getDatumAs<std::vector<T>>()) {
            return *items;
        }
        if constexpr (detail::isInteger_v<T>) {
            if (auto const* ints = getDatumAs<std::vector<int>>()) {
                return std::vector<T>(ints->begin(), ints->end());
            }
        }
        if (datum_ == nullptr) {
            return {};
        }
    }
    raiseIncompatible();
}

template <class X>
bool Value::isCompatible() const noexcept {
    auto const* type = typeImpl();
    if constexpr (detail::IsPrimitiveSequenceRef<X>::value) {
        using T = typename detail::IsPrimitiveSequenceRef<X>::Element;
        return collection_ && kind_ == sequenceKind && type != nullptr &&
               type == detail::standardTypeOf<T>();
    } else if constexpr (std::is_same_v<X, AbstractPrimitiveCollection&>) {
        return collection_ && kind_ >= sequenceKind &&
               !(type != nullptr && type->hasClassMetaClass());
    } else if constexpr (std::is_same_v<X, ReferenceCollection&>) {
        return collection_ && kind_ >= sequenceKind && type != nullptr && type->hasClassMetaClass();
    } else if constexpr (detail::IsVector<X>::value) {
        using T = typename detail::IsVector<X>::Element;
        static_assert(detail::isPrimitive_v<T>, "plain sequences hold primitive data");
        if (kind_ != sequenceKind || collection_ || type == nullptr) {
            return false;
        }
        if (type == detail::standardTypeOf<T>()) {
            return true;
        }
        if constexpr (detail::isInteger_v<T>) {
            return type->hasClassMetaClass() && type->isEnum();
        }
        return false;
    } else if constexpr (detail::isPrimitive_v<X>) {
        if (kind_ != singleKind || type == nullptr) {
            return false;
        }
        if (type == detail::standardTypeOf<X>()) {
            return true;
        }
        if constexpr (detail::isInteger_v<X>) {
            return type->isEnum();
        }
        return false;
    } else {
        static_assert(detail::isElementHandle_v<X>, "no compatibility test for this type");
        return kind_ <= singleKind && type != nullptr && type->isClass() &&
               static_cast<meta::ClassImpl const*>(type)->conformsTo(X::metaClass().getImpl());
    }
}

template <class X>
bool Value::isCompatible(bool exactMatch) const noexcept {
    static_assert(detail::isElementHandle_v<X>, "exactMatch applies to element handle types");
    auto const* type = typeImpl();
    if (kind_ > singleKind || type == nullptr || !type->isClass()) {
        return false;
    }
    auto const& cls = X::metaClass().getImpl();
    return exactMatch ? type == &cls : static_cast<meta::ClassImpl const*>(type)->conformsTo(cls);
}

template <class T>
T Value::getValue() const {
    checkCompatible<T>();
    if constexpr (detail::isElementHandle_v<T>) {
        if (ops_ == nullptr || ops_->element == nullptr) {
            return T();
        }
        return T(*ops_->element(datum_));
    } else {
        if (datum_ == nullptr) {
            return T();
        }
        if (auto const* exact = getDatumAs<T>()) {
            return *exact;
        }
        if constexpr (detail::isInteger_v<T>) {
            if (auto const* asInt = getDatumAs<int>()) {
                return static_cast<T>(*asInt);
            }
        }
        raiseIncompatible();
    }
}

}  // namespace ormel

// The collection classes complete what the typed accessors above name.
#include "ormel/PrimitiveSequence.hpp"
#include "ormel/ReferenceCollection.hpp"

namespace ormel {

template <class T>
PrimitiveSequence<T>* Value::getPrimitiveSequence() const noexcept {
    return dynamic_cast<PrimitiveSequence<T>*>(getCollection());
}

}  // namespace ormel
