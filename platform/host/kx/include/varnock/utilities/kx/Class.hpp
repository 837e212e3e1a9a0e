#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "kelvo/KvsClass.hpp"
#include "kelvo/factory/ClassInfo.hpp"
#include "kelvo/factory/Members.hpp"
#include "kelvo/factory/Strings.hpp"
#include "varnock/utilities/kx/ClassMembers.hpp"

namespace varnock::utilities::kx {

// The description of a host handle class whose objects are bound to wrappers of interface W,
// made by a factory of type F. Without a factory the class is abstract and has no constructor.
template <class W, class F>
class Class : public kelvo::factory::HandleClassInfo<W, false> {
public:
    Class(std::string name, F factory)
        : kelvo::factory::HandleClassInfo<W, false>(std::move(name), ""),
          factory_(factory),
          noFactory_(factory == nullptr) {}

    bool isAbstract() const override { return noFactory_; }

    void defineClass(kelvo::KvsClass* cls, kelvo::KvsClient* /*client*/) override {
        using namespace kelvo::factory::impl;
        kelvo::factory::detail::initStringDataTypes();
        if (!noFactory_) {
            std::unique_ptr<KelvoConstructor> constructor(
                new KelvoConstructor(cls->getName(), kelvo::factory::MethodAttributes{0}, ""));
            constructor->setSignature(
                Invoker::createSignature("", cls->getName(), nullptr, constructorInputs()));
            constructor->setInvoker(&Invoker::construct<F>, toDataWords(factory_));
            cls->addMethod(constructor.release());
        }
        ClassDefiner<W> definer(cls);
        ClassMembers<W>::define(definer);
    }

private:
    static std::vector<char const*> constructorInputs() {
        using Input = typename FactoryTraitsOf<F>::Input;
        if constexpr (std::is_void_v<Input>) {
            return {};
        } else {
            return {kelvo::factory::HandleTraits<Input>::className()};
        }
    }

    template <class G>
    using FactoryTraitsOf = kelvo::factory::impl::FactoryTraits<G>;

    F factory_;
    bool noFactory_;
};

}  // namespace varnock::utilities::kx
