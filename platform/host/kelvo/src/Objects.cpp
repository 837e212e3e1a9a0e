// Host objects, their bindings and the object arrays that hold them.

#include <algorithm>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <typeinfo>

#include "Int32Part.hpp"
#include "PointerMap.hpp"
#include "kelvo/BindingRegistry.hpp"
#include "kelvo/CallScope.hpp"
#include "kelvo/Errors.hpp"
#include "kelvo/KvsClass.hpp"
#include "kelvo/KvsDictionary.hpp"
#include "kelvo/KvsInterface.hpp"
#include "kelvo/ObjectArrays.hpp"
#include "kelvo/factory/Wrappable.hpp"
#include "zx/Array.hpp"
#include "zx/Matrix.hpp"

namespace kelvo {

namespace {

// One lock for every host object's binding, deleted flag and calls, and for the registry of
// bindings.
struct Bindings {
    std::mutex mutex;
    detail::PointerMap<KvsInterface*> natives;
};

Bindings& bindings() {
    static Bindings* instance = new Bindings;
    return *instance;
}

class ObjectArrayData : public zxObjectData {
public:
    ObjectArrayData(internal::InternedId classId, std::size_t count)
        : classId(classId), elements(count, nullptr) {}
    ~ObjectArrayData() override {
        for (KvsInterface* element : elements) {
            if (element != nullptr) {
                element->release();
            }
        }
    }
    std::string className() const override { return internal::nameOf(classId); }
    bool isClass(std::string_view name) const override {
        return name == className() || KvsDictionary::resolveAlias(std::string(name)) == className();
    }

    internal::InternedId classId;
    std::vector<KvsInterface*> elements;
};

ObjectArrayData* objectData(zxArray_tag const* array) {
    zxObjectData* data = array == nullptr ? nullptr : zxGetObjectData(array);
    return data != nullptr && typeid(*data) == typeid(ObjectArrayData)
               ? static_cast<ObjectArrayData*>(data)
               : nullptr;
}

// Host objects are made and ended by the thousand in one host call; each thread keeps the
// storage of the ones it ended for the next it makes.
struct FreeObjects {
    std::vector<void*> storage;
    bool alive = true;
    ~FreeObjects() {
        alive = false;
        for (void* item : storage) {
            ::operator delete(item);
        }
    }
};

thread_local FreeObjects freeObjects;
constexpr std::size_t keptObjects = 1 << 16;

// The host objects the open calls of this thread hold bound, innermost call last.
struct HeldObjects {
    std::vector<KvsInterface*> objects;
    std::size_t openCalls = 0;
};

thread_local HeldObjects heldObjects;

KvsClass* requireClass(internal::InternedId classId) {
    // A list is mostly of one class: the last one asked on this thread is kept at hand.
    thread_local internal::InternedId lastId = nullptr;
    thread_local KvsClass* lastClass = nullptr;
    if (classId == lastId) {
        return lastClass;
    }
    KvsClass* cls = KvsClass::getClass(classId, nullptr);
    if (cls == nullptr) {
        raiseHostError<Invoke::UnknownName>(internal::nameOf(classId));
    }
    lastId = classId;
    lastClass = cls;
    return cls;
}

// A 1 x 1 array holding the object, adopting the reference given.
zxArray_tag* single(KvsInterface* object) {
    auto data = std::make_unique<ObjectArrayData>(object->getClass()->getClassId(), 1);
    data->elements[0] = object;
    return zxCreateObjectArray(1, 1, std::move(data));
}

// What a binding's end does to the native: a module class's description destroys its wrapper, a
// model class drops the host object's reference of the element.
void unbind(KvsClass* cls, void* native) {
    if (native == nullptr) {
        return;
    }
    if (cls->isForeign()) {
        if (cls->getNativeRelease() != nullptr) {
            cls->getNativeRelease()(native);
        }
    } else if (cls->getInfo() != nullptr) {
        cls->getInfo()->destroyInstance(native);
    }
}

}  // namespace

struct ObjectAccess {
    // Unbinds under the lock and answers the native to release.
    static void* detach(KvsInterface& object) {
        void* native = object.native_;
        if (native != nullptr) {
            auto& natives = bindings().natives;
            if (KvsInterface** found = natives.find(native);
                found != nullptr && *found == &object) {
                natives.erase(native);
            }
            object.native_ = nullptr;
        }
        return native;
    }
    // Ends the binding in the registry only: the object keeps its native for the calls that
    // hold it.
    static void unlist(KvsInterface& object) {
        auto& natives = bindings().natives;
        if (KvsInterface** found = natives.find(object.native_);
            found != nullptr && *found == &object) {
            natives.erase(object.native_);
        }
    }
    // A call lets go of the object; the last one to go ends a deleted object's binding.
    static void letGo(KvsInterface& object) {
        void* native = nullptr;
        {
            std::lock_guard lock(bindings().mutex);
            if (--object.calls_ == 0 && object.deleted_) {
                native = detach(object);
            }
        }
        unbind(object.class_, native);
        object.release();
    }
    // One more reference, unless the object is already dying.
    static bool tryAddRef(KvsInterface& object) {
        long count = object.refs_.load(std::memory_order_relaxed);
        while (count != 0) {
            if (object.refs_.compare_exchange_weak(count, count + 1, std::memory_order_relaxed)) {
                return true;
            }
        }
        return false;
    }
    static void clear(KvsInterface& object) { object.native_ = nullptr; }
    static void bind(KvsInterface& object, void* native) {
        object.native_ = native;
        bindings().natives.set(native, &object);
    }
};

void* KvsInterface::operator new(std::size_t size) {
    auto& free = freeObjects;
    if (free.alive && !free.storage.empty()) {
        void* item = free.storage.back();
        free.storage.pop_back();
        return item;
    }
    return ::operator new(size);
}

void KvsInterface::operator delete(void* storage) noexcept {
    auto& free = freeObjects;
    if (free.alive && free.storage.size() < keptObjects) {
        try {
            free.storage.push_back(storage);
            return;
        } catch (...) {
        }
    }
    ::operator delete(storage);
}

KvsInterface* KvsInterface::create(KvsClass* cls) {
    return new KvsInterface(cls);
}

KvsInterface::~KvsInterface() {
    if (underlying_ != nullptr) {
        zxDestroyArray(underlying_);
    }
}

void* KvsInterface::getBoundObject(internal::InternedId classId) const {
    if (!class_->conformsTo(classId)) {
        return nullptr;
    }
    HeldObjects& held = heldObjects;
    bool const inCall = held.openCalls != 0;
    if (inCall && held.objects.size() == held.objects.capacity()) {
        // Room made before the lock, so that holding the object cannot fail under it.
        held.objects.reserve(std::max<std::size_t>(16, held.objects.capacity() * 2));
    }
    std::lock_guard lock(bindings().mutex);
    if (deleted_ || native_ == nullptr) {
        return nullptr;
    }
    if (inCall) {
        auto* self = const_cast<KvsInterface*>(this);
        ++calls_;
        self->addRef();
        held.objects.push_back(self);
    }
    return native_;
}

void* KvsInterface::acquireBoundObject(internal::InternedId classId, void (*acquire)(void*)) const {
    if (!class_->conformsTo(classId)) {
        return nullptr;
    }
    std::lock_guard lock(bindings().mutex);
    if (deleted_ || native_ == nullptr) {
        return nullptr;
    }
    acquire(native_);
    return native_;
}

bool KvsInterface::isDeleted() const {
    std::lock_guard lock(bindings().mutex);
    return deleted_;
}

void KvsInterface::setUnderlyingArray(zxArray_tag* array) {
    if (underlying_ != nullptr) {
        zxDestroyArray(underlying_);
    }
    underlying_ = array;
}

void KvsInterface::addRef() {
    refs_.fetch_add(1, std::memory_order_relaxed);
}

long KvsInterface::referenceCount() const {
    return refs_.load(std::memory_order_relaxed);
}

// Once the count is zero nothing brings the object back: announce makes a new one instead.
void KvsInterface::release() {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) != 1) {
        return;
    }
    void* native = nullptr;
    {
        std::lock_guard lock(bindings().mutex);
        native = ObjectAccess::detach(*this);
    }
    unbind(class_, native);
    delete this;
}

void KvsInterface::deleteObject() {
    void* native = nullptr;
    {
        std::lock_guard lock(bindings().mutex);
        if (deleted_) {
            return;
        }
        deleted_ = true;
        if (calls_ == 0) {
            native = ObjectAccess::detach(*this);
        } else {
            ObjectAccess::unlist(*this);
        }
    }
    unbind(class_, native);
}

CallScope::CallScope() noexcept : first_(heldObjects.objects.size()) {
    ++heldObjects.openCalls;
}

CallScope::~CallScope() {
    HeldObjects& held = heldObjects;
    // Letting go may end a binding, whose native may run calls of its own on this thread.
    while (held.objects.size() > first_) {
        KvsInterface* object = held.objects.back();
        held.objects.pop_back();
        ObjectAccess::letGo(*object);
    }
    --held.openCalls;
}

namespace factory {

full::Wrappable::~Wrappable() {
    basic::BindingRegistry::retract(this);
}

void impl::validateSelfPointer(void const* self) {
    if (self == nullptr || !basic::BindingRegistry::isBound(self)) {
        raiseHostError<Invoke::InvalidSelf>();
    }
}

namespace basic {

zxArray_tag* BindingRegistry::announce(void* native, internal::InternedId classId) {
    KvsClass* cls = requireClass(classId);
    KvsInterface* object = KvsInterface::create(cls);
    {
        std::lock_guard lock(bindings().mutex);
        ObjectAccess::bind(*object, native);
    }
    return single(object);
}

zxArray_tag* BindingRegistry::announce(void* native, internal::InternedId classId, bool& created) {
    KvsInterfacePtr object = announceObject(native, classId, created);
    auto data = std::make_unique<ObjectArrayData>(object->getClass()->getClassId(), 1);
    data->elements[0] = object.get();
    zxArray_tag* array = zxCreateObjectArray(1, 1, std::move(data));
    object.release();
    return array;
}

KvsInterfacePtr BindingRegistry::announceObject(void* native, internal::InternedId classId,
                                                bool& created) {
    KvsClass* cls = requireClass(classId);
    created = true;
    if (native == nullptr) {
        return KvsInterfacePtr(KvsInterface::create(cls));
    }
    std::lock_guard lock(bindings().mutex);
    if (KvsInterface** found = bindings().natives.find(native);
        found != nullptr && ObjectAccess::tryAddRef(**found)) {
        created = false;
        return KvsInterfacePtr(*found);
    }
    KvsInterface* object = KvsInterface::create(cls);
    ObjectAccess::bind(*object, native);
    return KvsInterfacePtr(object);
}

void BindingRegistry::announceForConstructor(void* wrapper, internal::InternedId, KvsValue& object,
                                             bool) {
    KvsInterfacePtr const element = omGetArrayElement(object.array, 0);
    std::lock_guard lock(bindings().mutex);
    ObjectAccess::bind(*element.get(), wrapper);
}

void BindingRegistry::retract(void const* native) {
    std::lock_guard lock(bindings().mutex);
    auto& natives = bindings().natives;
    if (KvsInterface** found = natives.find(native); found != nullptr) {
        KvsInterface* object = *found;
        natives.erase(native);
        ObjectAccess::clear(*object);
    }
}

bool BindingRegistry::isBound(void const* native) {
    std::lock_guard lock(bindings().mutex);
    return bindings().natives.find(native) != nullptr;
}

}  // namespace basic

}  // namespace factory

}  // namespace kelvo

using kelvo::KvsInterface;
using kelvo::KvsInterfacePtr;
using kelvo::internal::InternedId;

KvsInterfacePtr omGetArrayElement(zxArray_tag const* array, std::size_t index) {
    auto* data = kelvo::objectData(array);
    if (data == nullptr || index >= data->elements.size() || data->elements[index] == nullptr) {
        return {};
    }
    data->elements[index]->addRef();
    return KvsInterfacePtr(data->elements[index]);
}

KvsInterfacePtr kvsiGetArrayElement(zxArray_tag const* array, std::size_t index) {
    return omGetArrayElement(array, index);
}

zxArray_tag* omCreateKELVOEmpty(InternedId classId) {
    return zxCreateObjectArray(0, 0, std::make_unique<kelvo::ObjectArrayData>(classId, 0));
}

zxArray_tag* omCreateKELVOMatrix(std::size_t m, std::size_t n, InternedId classId) {
    return zxCreateObjectArray(m, n, std::make_unique<kelvo::ObjectArrayData>(classId, m * n));
}

void omSetArrayElement(zxArray_tag* array, std::size_t index, KvsInterface* element) {
    auto* data = kelvo::objectData(array);
    if (data == nullptr || index >= data->elements.size()) {
        throw std::out_of_range("No such element of the object array.");
    }
    if (element != nullptr) {
        element->addRef();
    }
    std::swap(data->elements[index], element);
    if (element != nullptr) {
        element->release();
    }
}

void omSetClassOfHeterogeneousArray(zxArray_tag* array) {
    auto* data = kelvo::objectData(array);
    if (data == nullptr || data->elements.empty() || data->elements.front() == nullptr) {
        return;
    }
    kelvo::KvsClass* first = data->elements.front()->getClass();
    // Candidates: the first element's class, then its superclasses, nearest first.
    std::vector<kelvo::KvsClass*> candidates{first};
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        for (InternedId super : candidates[i]->getSuperclasses()) {
            if (auto* cls = kelvo::KvsClass::getClass(super, nullptr)) {
                candidates.push_back(cls);
            }
        }
    }
    for (kelvo::KvsClass* candidate : candidates) {
        bool const shared =
            std::all_of(data->elements.begin(), data->elements.end(), [&](KvsInterface* element) {
                return element != nullptr &&
                       element->getClass()->conformsTo(candidate->getClassId());
            });
        if (shared) {
            data->classId = candidate->getClassId();
            return;
        }
    }
}

zxArray_tag* omGetUnderlyingArray(zxArray_tag const* array) {
    auto* data = kelvo::objectData(array);
    if (data == nullptr || data->elements.empty() || data->elements.front() == nullptr) {
        return nullptr;
    }
    return data->elements.front()->getUnderlyingArray();
}

bool omIsKELVO(zxArray_tag const* array) {
    return kelvo::objectData(array) != nullptr;
}

zxArray_tag* omConstructObjectWithClient(InternedId classId, int nrhs, zxArray_tag* input,
                                         kelvo::KvsClient* client) {
    kelvo::KvsClass* cls = kelvo::requireClass(classId);
    kelvo::KvsMethodInfo* constructor = kelvo::kvsiToMethod(
        cls->findMethods(kelvo::internal::makeInterned(cls->getName())).nextElement());
    if (constructor == nullptr) {
        kelvo::raiseHostError<kelvo::Invoke::AbstractClass>(std::string(cls->getName()));
    }
    matrix::unique_array result(kelvo::single(KvsInterface::create(cls)));
    kelvo::KvsValue out[1];
    out[0].array = result.get();
    kelvo::KvsValue in[1];
    in[0].array = input;
    int nlhs = 1;
    constructor->invoke(client, nlhs, out, nrhs, in);
    return result.release();
}

zxArray_tag* omCreateBuiltinBasedArrayFromUnderlyingArray(InternedId classId,
                                                          zxArray_tag const* underlying) {
    kelvo::KvsClass* cls = kelvo::requireClass(classId);
    matrix::unique_array part(
        kelvo::detail::makeInt32Part(underlying == nullptr ? 0 : zxGetScalarValue(underlying)));
    KvsInterface* object = KvsInterface::create(cls);
    object->setUnderlyingArray(part.release());
    return kelvo::single(object);
}

InternedId omGetClassId(zxArray_tag const* array) {
    auto* data = kelvo::objectData(array);
    return data == nullptr ? kelvo::internal::emptyId() : data->classId;
}
