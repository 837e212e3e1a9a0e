#pragma once

#include <memory>
#include <string>

#include "kelvo/KvsInfo.hpp"
#include "varnock/utilities/kx/Class.hpp"
#include "varnock/utilities/kx/Enumeration.hpp"
#include "varnock/utilities/kx/Function.hpp"

namespace varnock::utilities::kx {

// Names one host package; its members are known to the host as the package name, a point and
// the member's name. Dropping a Package leaves what it registered in place.
class Package {
public:
    explicit Package(std::string name) : name_(std::move(name)) {}

    // Each takes the description over and hands it to the class system.
    Package& addClass(std::unique_ptr<kelvo::KvsClassInfo> info);
    Package& addEnumeration(std::unique_ptr<kelvo::KvsClassInfo> info);
    Package& addFunction(std::unique_ptr<kelvo::KvsMethodInfo> info);

    template <class W, class F>
    Package& addClass(std::string name, F factory) {
        std::unique_ptr<kelvo::KvsClassInfo> info(new Class<W, F>(std::move(name), factory));
        return addClass(std::move(info));
    }

    template <class W>
    Package& addEnumeration(std::string name) {
        std::unique_ptr<kelvo::KvsClassInfo> info(new Enumeration<W>(std::move(name)));
        return addEnumeration(std::move(info));
    }

    template <class F>
    Package& addFunction(std::string name) {
        std::unique_ptr<kelvo::KvsMethodInfo> info(new Function<F>(std::move(name)));
        return addFunction(std::move(info));
    }

    std::string const& getName() const { return name_; }

private:
    std::string name_;
};

}  // namespace varnock::utilities::kx
