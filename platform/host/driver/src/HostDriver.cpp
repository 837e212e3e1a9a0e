#include "kelvo/driver/HostDriver.hpp"

#include <cmath>
#include <optional>

#include "kelvo/Errors.hpp"
#include "kelvo/Interned.hpp"
#include "kelvo/KvsClass.hpp"
#include "kelvo/KvsDictionary.hpp"
#include "kelvo/KvsInterface.hpp"
#include "kelvo/KvsMethodSignature.hpp"
#include "kelvo/ObjectArrays.hpp"
#include "zx/Array.hpp"

namespace kelvo::driver {

namespace {

constexpr int noFit = -1;

bool endsWith(std::string const& text, std::string const& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool isTextRow(zxArray_tag const* a) {
    return zxGetClassID(a) == zxCHAR_CLASS && (zxGetM(a) <= 1 || zxIsEmpty(a));
}

bool isScalar(zxArray_tag const* a) {
    return zxGetNumberOfElements(a) == 1;
}

// How well an argument fits a declared type: 3 exact class, 2 subclass or a plain kind, 1 "any".
int fit(std::string type, zxArray_tag const* a) {
    if (type == "any") {
        return 1;
    }
    if (type == "KelvoFactoryString vector") {
        return a == nullptr || isTextRow(a) || zxGetClassID(a) == zxSTRING_CLASS ||
                       zxGetClassID(a) == zxCELL_CLASS
                   ? 2
                   : noFit;
    }
    if (a == nullptr) {
        return noFit;
    }
    if (type == "logical scalar") {
        return (zxGetClassID(a) == zxLOGICAL_CLASS || zxIsNumeric(a)) && isScalar(a) ? 2 : noFit;
    }
    if (type == "KelvoFactoryString scalar") {
        return isTextRow(a) || (zxGetClassID(a) == zxSTRING_CLASS && isScalar(a)) ? 2 : noFit;
    }
    if (type == "function_handle scalar") {
        return zxGetClassID(a) == zxFUNCTION_CLASS ? 2 : noFit;
    }
    if (type == "int32" || type == "double") {
        return zxIsNumeric(a) && isScalar(a) ? 2 : noFit;
    }
    if (endsWith(type, " scalar")) {
        type.resize(type.size() - 7);
    }
    if (!omIsKELVO(a)) {
        return noFit;
    }
    std::string const declared = KvsDictionary::resolveAlias(type);
    auto const declaredId = internal::makeInterned(declared);
    KvsClass const* cls = KvsDictionary::findClass(internal::nameOf(omGetClassId(a)));
    if (cls != nullptr && cls->getClassId() == declaredId) {
        return 3;
    }
    if (cls != nullptr && cls->conformsTo(declaredId)) {
        return 2;
    }
    // An array whose class is not settled fits when each element does.
    std::size_t const count = zxGetNumberOfElements(a);
    for (std::size_t i = 0; i < count; ++i) {
        KvsInterfacePtr const element = omGetArrayElement(a, i);
        if (!element || !element->getClass()->conformsTo(declaredId)) {
            return noFit;
        }
    }
    return count > 0 ? 2 : noFit;
}

// The score of a call with these arguments, or nothing when they do not fit. The first
// `skipped` declared inputs (self) are not matched.
std::optional<long> score(KvsMethodSignature const& signature, std::size_t skipped,
                          std::vector<zxArray_tag*> const& inputs) {
    auto const& types = signature.getInputTypes();
    std::size_t const declared = types.size() - skipped;
    std::size_t const required = signature.getRequiredInputCount() > skipped
                                     ? signature.getRequiredInputCount() - skipped
                                     : 0;
    if (inputs.size() < required || (inputs.size() > declared && !signature.isVariadic())) {
        return std::nullopt;
    }
    long total = 0;
    for (std::size_t i = 0; i < inputs.size() && i < declared; ++i) {
        int const f = fit(internal::nameOf(types[i + skipped]), inputs[i]);
        if (f == noFit) {
            return std::nullopt;
        }
        total += f;
    }
    return total;
}

KvsMethodInfo* match(std::vector<KvsMethodInfo*> const& candidates, std::size_t skipped,
                     std::vector<zxArray_tag*> const& inputs, std::string const& name) {
    KvsMethodInfo* best = nullptr;
    long bestScore = -1;
    for (bool variadic : {false, true}) {
        for (KvsMethodInfo* method : candidates) {
            KvsMethodSignature const& signature = *method->getMethodSignature();
            if (signature.isVariadic() != variadic) {
                continue;
            }
            if (auto const s = score(signature, skipped, inputs); s && *s > bestScore) {
                best = method;
                bestScore = *s;
            }
        }
        if (best != nullptr) {
            return best;
        }
    }
    raiseHostError<Invoke::NoMatchingSignature>(name);
}

// A "logical scalar" slot from a number, as the host converts one: true for any number but zero;
// a NaN is no number and is refused as the argument at that position (self is 0).
KvsValue logicalSlot(zxArray_tag const* value, std::size_t position) {
    double const number = zxGetScalarValue(value);
    if (std::isnan(number)) {
        raiseHostError<Invoke::InvalidArgument>(static_cast<long>(position));
    }
    return slot(std::int64_t{number != 0});
}

std::vector<KvsValue> slots(KvsMethodSignature const& signature, std::size_t skipped,
                            std::vector<zxArray_tag*> const& inputs) {
    std::vector<KvsValue> in;
    auto const& types = signature.getInputTypes();
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        bool const logical =
            i + skipped < types.size() && internal::nameOf(types[i + skipped]) == "logical scalar";
        in.push_back(logical ? logicalSlot(inputs[i], i + 1) : slot(inputs[i]));
    }
    return in;
}

KvsClass* requireClass(std::string const& name) {
    KvsClass* cls = KvsDictionary::findClass(name);
    if (cls == nullptr) {
        raiseHostError<Invoke::UnknownName>(name);
    }
    return cls;
}

KvsInterfacePtr firstElement(zxArray_tag* self) {
    return omGetArrayElement(self, 0);
}

KvsPropInfo* requireProperty(KvsInterface* object, zxArray_tag* self, std::string const& name) {
    KvsClass* cls = object != nullptr
                        ? object->getClass()
                        : KvsDictionary::findClass(internal::nameOf(omGetClassId(self)));
    KvsPropInfo* property = cls == nullptr ? nullptr : cls->findProperty(name);
    if (property == nullptr) {
        raiseHostError<Invoke::UnknownName>(name);
    }
    return property;
}

}  // namespace

KvsValue slot(zxArray_tag* array) {
    KvsValue value;
    value.array = array;
    return value;
}

KvsValue slot(std::int64_t number) {
    KvsValue value;
    value.value = number;
    return value;
}

Array callRaw(KvsMethodInfo* method, int& nlhs, std::vector<KvsValue> const& in) {
    KvsValue out[2];
    out[0].array = nullptr;
    out[1].array = nullptr;
    method->invoke(nullptr, nlhs, out, static_cast<int>(in.size()), in.data());
    return Array(out[0].array);
}

Array callFunction(std::string const& fullName, std::vector<zxArray_tag*> const& inputs, int nlhs) {
    KvsMethodInfo* function = KvsDictionary::findFunction(fullName);
    if (function == nullptr) {
        raiseHostError<Invoke::UnknownName>(fullName);
    }
    KvsMethodInfo* chosen = match({function}, 0, inputs, fullName);
    return callRaw(chosen, nlhs, slots(*chosen->getMethodSignature(), 0, inputs));
}

std::vector<KvsMethodInfo*> methods(std::string const& className, std::string const& name) {
    std::vector<KvsMethodInfo*> found;
    for (KvsMethodInfo* method : requireClass(className)->getMethods()) {
        if (name == method->getName()) {
            found.push_back(method);
        }
    }
    return found;
}

Array call(zxArray_tag* self, std::string const& method, std::vector<zxArray_tag*> const& inputs,
           int nlhs) {
    std::string const className = internal::nameOf(omGetClassId(self));
    KvsMethodInfo* chosen = match(methods(className, method), 1, inputs, method);
    std::vector<KvsValue> in{slot(self)};
    for (KvsValue const& value : slots(*chosen->getMethodSignature(), 1, inputs)) {
        in.push_back(value);
    }
    return callRaw(chosen, nlhs, in);
}

Array construct(std::string const& className, std::vector<zxArray_tag*> const& inputs, int nlhs) {
    KvsClass* cls = requireClass(className);
    if (cls->getInfo() == nullptr || cls->getInfo()->isAbstract()) {
        raiseHostError<Invoke::AbstractClass>(std::string(cls->getName()));
    }
    KvsMethodInfo* constructor =
        match(methods(cls->getName(), cls->getName()), 0, inputs, className);
    Array object(omCreateKELVOMatrix(1, 1, cls->getClassId()));
    KvsInterfacePtr const made(KvsInterface::create(cls));
    omSetArrayElement(object.get(), 0, made.get());
    KvsValue out[1];
    out[0].array = object.get();
    std::vector<KvsValue> const in = slots(*constructor->getMethodSignature(), 0, inputs);
    constructor->invoke(nullptr, nlhs, out, static_cast<int>(in.size()), in.data());
    return object;
}

Array getProperty(zxArray_tag* self, std::string const& name) {
    KvsInterfacePtr const object = firstElement(self);
    KvsPropInfo* property = requireProperty(object.get(), self, name);
    KvsValue value;
    value.array = nullptr;
    property->getValue(object.get(), value);
    if (std::string(property->getTypeName()) == "logical scalar") {
        bool const flag = value.value != 0;
        property->releaseValue(value);
        return Array(zxCreateLogicalScalar(flag));
    }
    intrusive_ptr_add_ref(value.array);
    Array result(value.array);
    property->releaseValue(value);
    return result;
}

void setProperty(zxArray_tag* self, std::string const& name, zxArray_tag* value) {
    KvsInterfacePtr const object = firstElement(self);
    KvsPropInfo* property = requireProperty(object.get(), self, name);
    if (std::string(property->getTypeName()) == "logical scalar") {
        property->setValue(object.get(), logicalSlot(value, 1));
    } else {
        property->setValue(object.get(), slot(value));
    }
}

void setPropertySlot(zxArray_tag* self, std::string const& name, KvsValue value) {
    KvsInterfacePtr const object = firstElement(self);
    requireProperty(object.get(), self, name)->setValue(object.get(), value);
}

void deleteObjects(zxArray_tag* objects) {
    for (std::size_t i = 0; i < zxGetNumberOfElements(objects); ++i) {
        if (KvsInterfacePtr const element = omGetArrayElement(objects, i)) {
            element->deleteObject();
        }
    }
}

zxArray_tag* enumerator(std::string const& className, std::string const& name) {
    KvsEnumInfo* found = requireClass(className)->findEnumerator(name);
    if (found == nullptr) {
        raiseHostError<Invoke::UnknownName>(name);
    }
    return found->getMemberObject();
}

void* boundObject(zxArray_tag const* objects, std::size_t index, std::string const& className) {
    KvsInterfacePtr const element = omGetArrayElement(objects, index);
    return element ? element->getBoundObject(internal::makeInterned(className)) : nullptr;
}

}  // namespace kelvo::driver
