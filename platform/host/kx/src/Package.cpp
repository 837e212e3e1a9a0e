/*
 * Registers each description in KvsDictionary under its full name: member "f" of package "p"
 * becomes "p.f". Enumerations take the same path as classes.
 */
#include "varnock/utilities/kx/Package.hpp"

#include "kelvo/KvsDictionary.hpp"

namespace varnock::utilities::kx {

Package& Package::addClass(std::unique_ptr<kelvo::KvsClassInfo> info) {
    // Built before the registering call, which moves info away.
    std::string fullName = name_ + "." + info->getName();
    kelvo::KvsDictionary::registerClass(fullName, std::move(info));
    return *this;
}

Package& Package::addEnumeration(std::unique_ptr<kelvo::KvsClassInfo> info) {
    return addClass(std::move(info));
}

Package& Package::addFunction(std::unique_ptr<kelvo::KvsMethodInfo> info) {
    std::string fullName = name_ + "." + info->getName();
    kelvo::KvsDictionary::registerFunction(fullName, std::move(info));
    return *this;
}

}  // namespace varnock::utilities::kx
