#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kelvo/KvsClass.hpp"
#include "kelvo/factory/Members.hpp"

namespace varnock::utilities::kx {

// Adds a class's members to its class object, in the order they are given.
template <class W>
class ClassDefiner {
public:
    explicit ClassDefiner(kelvo::KvsClass* cls) : class_(cls) {}

    template <class T>
    void property(char const* name, T (W::*get)() const, void (W::*set)(T)) {
        using namespace kelvo::factory::impl;
        auto getter = std::make_unique<ClassGetter<T, W>>(get);
        auto setter = std::make_unique<ClassSetter<T, W>>(set);
        class_->addProperty(new PropertyImpl(name, "", 0, std::move(getter), std::move(setter)));
    }

    // A method reaching the wrapper operation; its signature is the output, self, then inputs.
    template <class M>
    void method(char const* name, M operation, char const* output,
                std::vector<char const*> const& inputs) {
        using namespace kelvo::factory::impl;
        std::unique_ptr<MethodImpl> made(new MethodImpl(name, ""));
        made->setSignature(Invoker::createSignature("", output, class_->getName(), inputs));
        made->setInvoker(&Invoker::invoke<M>, toDataWords(operation));
        class_->addMethod(made.release());
    }

    kelvo::KvsClass* classObject() const { return class_; }

private:
    kelvo::KvsClass* class_;
};

// The members of the host class whose objects are bound to wrappers of interface W; specialised
// by the module for each of its classes. A class without members keeps this one.
template <class W>
struct ClassMembers {
    static void define(ClassDefiner<W>&) {}
};

}  // namespace varnock::utilities::kx
