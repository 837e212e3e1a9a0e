#pragma once

// The bases of the module's class and enumeration descriptions.

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "kelvo/Interned.hpp"
#include "kelvo/KvsClass.hpp"
#include "kelvo/KvsInfo.hpp"
#include "kelvo/KvsInterface.hpp"
#include "kelvo/KvsMethodSignature.hpp"
#include "kelvo/ObjectArrays.hpp"
#include "kelvo/factory/Wrappable.hpp"
#include "zx/Array.hpp"
#include "zx/Matrix.hpp"

namespace kelvo::factory {

class KelvoFactoryClassInfo : public KvsClassInfo {
public:
    KelvoFactoryClassInfo(std::string name, std::string description)
        : name_(std::move(name)), description_(std::move(description)) {}

    char const* getName() const override { return name_.c_str(); }
    char const* getDescription() const override { return description_.c_str(); }
    char const* getDetailedDescription() const override { return getDescription(); }
    void* getDefinitionExtras() const override { return nullptr; }
    bool supportsInstanceUpdates() const override { return true; }

private:
    std::string name_;
    std::string description_;
};

// A handle class: its objects are bound to wrappers of interface W, which die with them.
template <class W, bool Sealed>
class HandleClassInfo : public KelvoFactoryClassInfo {
public:
    using KelvoFactoryClassInfo::KelvoFactoryClassInfo;

    void destroyInstance(void* native) override {
        if (native != nullptr) {
            delete static_cast<full::Wrappable*>(native);
        }
    }
    bool isHandleBased() const override { return true; }
};

// One enumerator: its name and value, and its member object, made on first request.
template <class E>
class EnumInfo : public KvsEnumInfo {
public:
    EnumInfo(std::string name, KvsClass* cls, KvsClient* client, std::int32_t value)
        : name_(std::move(name)), class_(cls), client_(client), value_(value) {}
    ~EnumInfo() override {
        if (member_ != nullptr) {
            zxDestroyArray(member_);
        }
    }

    char const* getName() const override { return name_.c_str(); }
    // Made once even when several host threads ask at once.
    zxArray_tag* getMemberObject() override {
        std::call_once(made_, [this] {
            matrix::unique_array const value(
                matrix::detail::do_create_numeric({1, 1}, arrayClass_, true));
            std::memcpy(zxGetData(value.get()), &value_, sizeof value_);
            zxArray_tag* member =
                omConstructObjectWithClient(class_->getClassId(), 1, value.get(), client_);
            zxSetArrayScope(member, 0);
            member_ = member;
        });
        return member_;
    }
    std::int32_t getValue() const { return value_; }

private:
    std::string name_;
    KvsClass* class_;
    KvsClient* client_;
    zxArray_tag* member_ = nullptr;
    std::int32_t value_;
    zxClassID arrayClass_ = zxINT32_CLASS;
    std::once_flag made_;
};

// An enumeration over the native enumeration E: an "int32"-based class with a constructor and
// its enumerators.
template <class E>
class EnumClassInfo : public KelvoFactoryClassInfo {
public:
    using Enumerators = std::vector<std::pair<char const*, E>>;

    // Makes an enumeration object from an int32 value through the builtin int32 constructor.
    class EnumConstructor : public KvsMethodInfo {
    public:
        EnumConstructor(KvsMethodSignature* signature, KvsClass* cls)
            : signature_(signature), class_(cls) {}
        ~EnumConstructor() override { signature_->release(); }

        char const* getName() const override { return class_->getName(); }
        KvsMethodSignature* getMethodSignature() const override { return signature_; }
        bool isFirstArgDispatch() const override { return false; }
        void invoke(KvsClient* /*client*/, int& /*nlhs*/, KvsValue* out, int /*nrhs*/,
                    KvsValue const* in) override {
            auto const int32 = internal::makeInterned("int32");
            KvsInterfacePtr const element = omGetArrayElement(out[0].array, 0);
            KvsClass* base = KvsClass::getClass(int32, nullptr);
            KvsIterator methods = base->findMethods(int32);
            KvsSuperclassCall call{int32, kvsiToMethod(methods.nextElement()), 1, out, 1, in};
            class_->callSuperclassConstructor(element.get(), 1, &call, 0);
        }

    private:
        KvsMethodSignature* signature_;
        KvsClass* class_;
    };

    using KelvoFactoryClassInfo::KelvoFactoryClassInfo;

    void defineClass(KvsClass* cls, KvsClient* /*client*/) override {
        auto const int32 = internal::makeInterned("int32");
        cls->addSuperclass(int32, 0, 0, 1);
        auto* constructor = new EnumConstructor(KvsMethodSignature::createMethodSignature(), cls);
        constructor->getMethodSignature()->addInputType(int32);
        char const* name = cls->getName();
        constructor->getMethodSignature()->setOutputType(
            name == nullptr || *name == '\0' ? internal::emptyId() : internal::makeInterned(name));
        cls->addMethod(constructor);
    }
    void addEnumerators(KvsClass* cls, KvsClient* client) override {
        for (auto const& [name, value] : enumerators()) {
            cls->addEnumerator(
                new EnumInfo<E>(name, cls, client, static_cast<std::int32_t>(value)));
        }
    }
    bool isHandleBased() const override { return false; }
    bool isEnumeration() const override { return true; }
    bool isConstructedOnLoad() const override { return false; }

    virtual Enumerators enumerators() const = 0;
};

}  // namespace kelvo::factory
