#pragma once

#include <atomic>
#include <cstddef>
#include <utility>

#include "kelvo/Interned.hpp"

struct zxArray_tag;

namespace kelvo {

class KvsClass;

// A host object: one element of a host object array. It is bound to at most one native object:
// a module wrapper (which it owns) or a model element (of which it holds one reference). Host
// objects are reference counted by the arrays and interface pointers that refer to them.
class KvsInterface {
public:
    // The native object bound to this object when its class is or derives from the class named;
    // null for another class, an unbound object or a deleted one. Inside a call (CallScope) the
    // native stays bound until the call returns, even if the object is deleted meanwhile; outside
    // one, the caller must know that nothing deletes the object while it uses the native.
    void* getBoundObject(internal::InternedId classId) const;
    // The same, with acquire run on the native under the bindings' lock, so that the caller's own
    // reference of it (a model element's) is taken before a delete can drop the host object's.
    void* acquireBoundObject(internal::InternedId classId, void (*acquire)(void*)) const;

    KvsClass* getClass() const { return class_; }
    bool isDeleted() const;
    // The int32 part of an enumeration object, or null.
    zxArray_tag* getUnderlyingArray() const { return underlying_; }
    void setUnderlyingArray(zxArray_tag* array);

    void addRef();
    void release();
    // Deletes the object as host code does: it answers null from then on, and its native is
    // released now, or when the last call holding it returns; the arrays that hold it keep it
    // until they go.
    void deleteObject();
    long referenceCount() const;

    // A new unbound object with one reference.
    static KvsInterface* create(KvsClass* cls);

private:
    static void* operator new(std::size_t size);
    static void operator delete(void* storage) noexcept;

    explicit KvsInterface(KvsClass* cls) : class_(cls) {}
    ~KvsInterface();

    friend struct ObjectAccess;

    KvsClass* class_;
    void* native_ = nullptr;
    bool deleted_ = false;
    // The calls that hold the native bound (CallScope); under the bindings' lock.
    mutable long calls_ = 0;
    std::atomic<long> refs_{1};
    zxArray_tag* underlying_ = nullptr;
};

// Holds one reference of a host object.
class KvsInterfacePtr {
public:
    KvsInterfacePtr() = default;
    // Adopts the reference given.
    explicit KvsInterfacePtr(KvsInterface* object) : object_(object) {}
    KvsInterfacePtr(KvsInterfacePtr const& other) : object_(other.object_) {
        if (object_ != nullptr) {
            object_->addRef();
        }
    }
    KvsInterfacePtr(KvsInterfacePtr&& other) noexcept
        : object_(std::exchange(other.object_, nullptr)) {}
    KvsInterfacePtr& operator=(KvsInterfacePtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~KvsInterfacePtr() {
        if (object_ != nullptr) {
            object_->release();
        }
    }

    KvsInterface* get() const { return object_; }
    // Gives the reference up to the caller.
    KvsInterface* release() { return std::exchange(object_, nullptr); }
    KvsInterface* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    KvsInterface* object_ = nullptr;
};

}  // namespace kelvo
