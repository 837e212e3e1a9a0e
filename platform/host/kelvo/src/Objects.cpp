// Host objects, their bindings and the object arrays that hold them.

#include <algorithm>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "kelvo/BindingRegistry.hpp"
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

// One lock for every host object's count and binding, and for the registry of bindings.
struct Bindings {
    std::mutex mutex;
    std::unordered_map<void const*, KvsInterface*> natives;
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
    return array == nullptr ? nullptr : dynamic_cast<ObjectArrayData*>(zxGetObjectData(array));
}

KvsClass* requireClass(internal::InternedId classId) {
    KvsClass* cls = KvsClass::getClass(classId, nullptr);
    if (cls == nullptr) {
        raiseHostError<Invoke::UnknownName>(internal::nameOf(classId));
    }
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
            if (auto found = natives.find(native);
                found != natives.end() && found->second == &object) {
                natives.erase(found);
            }
            object.native_ = nullptr;
        }
        return native;
    }
    static long& refs(KvsInterface& object) { return object.refs_; }
    static void clear(KvsInterface& object) { object.native_ = nullptr; }
    static void bind(KvsInterface& object, void* native) {
        object.native_ = native;
        bindings().natives[native] = &object;
    }
};

KvsInterface* KvsInterface::create(KvsClass* cls) {
    return new KvsInterface(cls);
}

KvsInterface::~KvsInterface() {
    if (underlying_ != nullptr) {
        zxDestroyArray(underlying_);
    }
}

void* KvsInterface::getBoundObject(internal::InternedId classId) const {
    void* native = nullptr;
    {
        std::lock_guard lock(bindings().mutex);
        if (deleted_) {
            return nullptr;
        }
        native = native_;
    }
    return native != nullptr && class_->conformsTo(classId) ? native : nullptr;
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
    std::lock_guard lock(bindings().mutex);
    ++refs_;
}

long KvsInterface::referenceCount() const {
    std::lock_guard lock(bindings().mutex);
    return refs_;
}

void KvsInterface::release() {
    void* native = nullptr;
    {
        std::lock_guard lock(bindings().mutex);
        if (--refs_ > 0) {
            return;
        }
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
        native = ObjectAccess::detach(*this);
    }
    unbind(class_, native);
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
    KvsClass* cls = requireClass(classId);
    created = true;
    if (native == nullptr) {
        return single(KvsInterface::create(cls));
    }
    KvsInterface* object = nullptr;
    {
        std::lock_guard lock(bindings().mutex);
        auto& natives = bindings().natives;
        if (auto found = natives.find(native); found != natives.end()) {
            object = found->second;
            ++ObjectAccess::refs(*object);
            created = false;
        }
    }
    if (object == nullptr) {
        object = KvsInterface::create(cls);
        std::lock_guard lock(bindings().mutex);
        ObjectAccess::bind(*object, native);
    }
    return single(object);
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
    if (auto found = natives.find(native); found != natives.end()) {
        KvsInterface* object = found->second;
        natives.erase(found);
        ObjectAccess::clear(*object);
    }
}

bool BindingRegistry::isBound(void const* native) {
    std::lock_guard lock(bindings().mutex);
    return bindings().natives.count(native) != 0;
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
    KvsInterface* object = KvsInterface::create(kelvo::requireClass(classId));
    object->setUnderlyingArray(zxCreateInt32Scalar(
        static_cast<std::int32_t>(underlying == nullptr ? 0 : zxGetScalarValue(underlying))));
    return kelvo::single(object);
}

InternedId omGetClassId(zxArray_tag const* array) {
    auto* data = kelvo::objectData(array);
    return data == nullptr ? kelvo::internal::emptyId() : data->classId;
}
