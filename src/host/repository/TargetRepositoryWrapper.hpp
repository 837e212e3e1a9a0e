/*
 * Puts a target repository within reach of the host language as a handle object. The
 * implementation shares ownership of one ITargetRepository, and its methods take host-side types
 * such as text, objects and option wrappers. The two specialisations at the end tie the interface
 * to its host class: HandleTraits gives the class name, and ClassMembers registers the methods by
 * name, member pointer and type names. The registered members belong to the abstract interface, so
 * a host call reaches the implementation by virtual dispatch. Forms with name-value pairs are
 * added separately by addVariadicMethods.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/binding/Enumerations.hpp"
#include "host/binding/ObjectPolicy.hpp"
#include "host/query/ElementQueryWrapper.hpp"
#include "host/repository/AddOptionsWrapper.hpp"
#include "host/repository/FileExportWrapper.hpp"
#include "host/repository/RemoveOptionsWrapper.hpp"
#include "kelvo/factory/Wrappable.hpp"
#include "kelvo/factory/zxArrayProxy.hpp"
#include "ormel/meta/Class.hpp"
#include "target/Data.hpp"
#include "target/Object.hpp"
#include "varnock/query/ElementQuery.hpp"
#include "varnock/repository/ITargetRepository.hpp"
#include "varnock/utilities/kx/ClassMembers.hpp"
#include "varnock/utilities/kx/IFunctionWrapper.hpp"
#include "varnock/utilities/types/Variant.hpp"

namespace varnock::repository::internal::kx {

using utilities::types::Variant;

// The native side of a host TargetRepository object. Class names from the host resolve with the
// prefix "target.".
class ITargetRepositoryWrapper : public kelvo::factory::full::Wrappable {
public:
    virtual target::Data create(std::u16string className) = 0;
    // Not in the fixed table of ClassMembers below: the host reaches create with name-value pairs
    // through addVariadicMethods.
    virtual target::Data create(std::u16string className,
                                std::vector<Variant> const& arguments) = 0;
    virtual std::vector<target::Object> add(std::vector<target::Object> objects) = 0;
    virtual std::vector<target::Object> add(std::vector<target::Object> objects,
                                            IAddOptionsWrapper* options) = 0;
    virtual std::vector<target::Object> get(std::u16string className) = 0;
    // Takes the class itself, so no name has to be resolved with the "target." prefix.
    virtual std::vector<target::Object> get(ormel::meta::Class cls) = 0;
    // The objects of the named class that the host query accepts; the host query keeps its class.
    virtual std::vector<target::Object> get(std::u16string className,
                                            IElementQueryWrapper* query) = 0;
    // With a host function handle as the predicate of every object of the class; anything else is
    // InvalidGetQuery. Needs a current virtual machine.
    virtual std::vector<target::Object> get(std::u16string className,
                                            kelvo::factory::zxArrayProxy& handle) = 0;
    // The one get that is const; the member pointer type in ClassMembers must say const too.
    virtual std::vector<target::Object> get(ormel::meta::Class cls,
                                            kelvo::factory::zxArrayProxy& handle) const = 0;
    // Gives a single object, whereas the other get forms give a list.
    virtual target::Object get(std::u16string className, std::u16string id) = 0;
    virtual std::vector<target::Object> get(std::u16string className,
                                            std::vector<Variant> const& arguments) = 0;
    virtual void remove(std::vector<target::Object> objects, IRemoveOptionsWrapper* options) = 0;
    virtual void remove(std::vector<std::u16string> classNames, std::vector<std::u16string> ids,
                        IRemoveOptionsWrapper* options) = 0;
    virtual void restore() = 0;
    virtual void restore(DataSource source) = 0;
    virtual IFileExportWrapper* getFileExport(FileExportType type) = 0;
    // For native code only: ClassMembers does not register it, so the host has no method of this
    // name from that table.
    virtual std::shared_ptr<ITargetRepository> getRepository() = 0;
};

// The implementation behind the host handle. getByElementQuery is declared here and not on the
// interface, so it can be called only through this concrete type.
class TargetRepositoryWrapper : public ITargetRepositoryWrapper {
public:
    // Copies the shared pointer, so the repository lives at least as long as this wrapper,
    // whatever the caller does with its own pointer.
    explicit TargetRepositoryWrapper(std::shared_ptr<ITargetRepository> const& repository)
        : repository(repository) {}
    ~TargetRepositoryWrapper() override;

    target::Data create(std::u16string className) override;
    target::Data create(std::u16string className, std::vector<Variant> const& arguments) override;
    std::vector<target::Object> add(std::vector<target::Object> objects) override;
    std::vector<target::Object> add(std::vector<target::Object> objects,
                                    IAddOptionsWrapper* options) override;
    std::vector<target::Object> get(std::u16string className) override;
    std::vector<target::Object> get(ormel::meta::Class cls) override;
    std::vector<target::Object> get(std::u16string className, IElementQueryWrapper* query) override;
    std::vector<target::Object> get(std::u16string className,
                                    kelvo::factory::zxArrayProxy& handle) override;
    std::vector<target::Object> get(ormel::meta::Class cls,
                                    kelvo::factory::zxArrayProxy& handle) const override;
    target::Object get(std::u16string className, std::u16string id) override;
    std::vector<target::Object> get(std::u16string className,
                                    std::vector<Variant> const& arguments) override;
    void remove(std::vector<target::Object> objects, IRemoveOptionsWrapper* options) override;
    // With two or more class names, names and ids pair up, and fewer ids than names is refused
    // before anything is removed; ids past the names are not used.
    void remove(std::vector<std::u16string> classNames, std::vector<std::u16string> ids,
                IRemoveOptionsWrapper* options) override;
    void restore() override;
    void restore(DataSource source) override;
    // Only the host-language file export exists; asking for another kind is an error.
    IFileExportWrapper* getFileExport(FileExportType type) override;
    // Returns a further owner, so the repository stays alive for the caller even after the wrapper
    // is gone.
    std::shared_ptr<ITargetRepository> getRepository() override { return repository; }

    // Gets with a copy of the query, so that the caller's query, which other threads may share,
    // is never changed; the second form sets the class on that copy.
    std::vector<target::Object> getByElementQuery(query::ElementQuery const& query) const;
    // The class replaces the one the query came with and the predicate stays, so an element is
    // then tested against cls and not against the query's former class.
    std::vector<target::Object> getByElementQuery(query::ElementQuery const& query,
                                                  ormel::meta::Class cls) const;

private:
    // Shared, not owned alone: the creator of the wrapper and callers of getRepository may hold it
    // as well.
    std::shared_ptr<ITargetRepository> repository;
};

// The package function createTargetRepository (also create): a new repository, its objects
// sandbox copies when given true.
class CreateTargetRepository : public utilities::kx::IFunctionWrapper {
public:
    void defineSignature(kelvo::KvsMethodSignature* signature) override;
    void invoke(int& nlhs, kelvo::KvsValue* out, int nrhs,
                kelvo::KvsValue const* in) const override;
};

// Adds create and get with name-value pairs, after the ordinary methods.
void addVariadicMethods(kelvo::KvsClass* cls);

}  // namespace varnock::repository::internal::kx

// Keyed by the interface, not by TargetRepositoryWrapper, so code that handles the host object
// names the interface type. The specialisation has to be declared before anything instantiates
// HandleTraits for that type, which is why it stands in the same header.
template <>
struct kelvo::factory::HandleTraits<varnock::repository::internal::kx::ITargetRepositoryWrapper> {
    static char const* className() { return "varnock.internal.repository.TargetRepository"; }
};

// The method table of the host class. Like HandleTraits above, it is keyed by the interface and
// must be visible wherever the class is defined for the host.
template <>
struct varnock::utilities::kx::ClassMembers<
    varnock::repository::internal::kx::ITargetRepositoryWrapper> {
    using W = varnock::repository::internal::kx::ITargetRepositoryWrapper;
    using Objects = std::vector<target::Object>;
    using Texts = std::vector<std::u16string>;
    // Each entry gives the host method name, the member, the host type of the result and the host
    // types of the arguments. The argument types must follow the order and number of the C++
    // parameters. An overloaded member needs the static_cast to pick one overload, so a changed
    // parameter list in the interface must be changed in the cast as well, or the cast no longer
    // compiles.
    static void define(ClassDefiner<W>& d) {
        using namespace varnock::repository;
        using internal::kx::IAddOptionsWrapper;
        using internal::kx::IElementQueryWrapper;
        using internal::kx::IRemoveOptionsWrapper;
        // "scalar" marks one text and "vector" a list of them: a class name or id uses the first,
        // the paired names and ids of remove use the second.
        char const* const text = "KelvoFactoryString scalar";
        char const* const texts = "KelvoFactoryString vector";
        // Stands for one object and for a list alike: get with an id returns a single
        // target::Object, the other get forms a vector, and all of them are declared with this
        // name.
        char const* const object = "target.Object";
        char const* const cls = "ormel.meta.Class";
        d.method("create", static_cast<target::Data (W::*)(std::u16string)>(&W::create),
                 "target.Data", {text});
        d.method("add", static_cast<Objects (W::*)(Objects)>(&W::add), object, {object});
        // The options form is an entry of its own, since the C++ side has two overloads and no
        // default argument.
        d.method("add", static_cast<Objects (W::*)(Objects, IAddOptionsWrapper*)>(&W::add), object,
                 {object, "varnock.internal.repository.AddOptions"});
        // Two texts mean class name, then id. Both have the same type, so swapping them would
        // still compile.
        d.method("get", static_cast<target::Object (W::*)(std::u16string, std::u16string)>(&W::get),
                 object, {text, text});
        d.method("get", static_cast<Objects (W::*)(std::u16string)>(&W::get), object, {text});
        d.method("get", static_cast<Objects (W::*)(std::u16string, IElementQueryWrapper*)>(&W::get),
                 object, {text, "varnock.internal.repository.query.ElementQuery"});
        d.method("get", static_cast<Objects (W::*)(ormel::meta::Class)>(&W::get), object, {cls});
        using Handle = kelvo::factory::zxArrayProxy&;
        // "any" also admits a text or a query object, so this entry overlaps the two forms above
        // that take a class name and a more specific second argument. Those are registered before
        // it.
        d.method("get", static_cast<Objects (W::*)(std::u16string, Handle)>(&W::get), object,
                 {text, "any"});
        // The cast carries const because the member is const; without it no overload would match.
        d.method("get", static_cast<Objects (W::*)(ormel::meta::Class, Handle) const>(&W::get),
                 object, {cls, "any"});
        // Unlike add, remove has no form without options: both entries take the options object
        // last.
        d.method("remove", static_cast<void (W::*)(Objects, IRemoveOptionsWrapper*)>(&W::remove),
                 "void", {object, "varnock.internal.repository.RemoveOptions"});
        d.method("remove",
                 static_cast<void (W::*)(Texts, Texts, IRemoveOptionsWrapper*)>(&W::remove), "void",
                 {texts, texts, "varnock.internal.repository.RemoveOptions"});
        d.method("restore", static_cast<void (W::*)()>(&W::restore), "void", {});
        d.method("restore", static_cast<void (W::*)(DataSource)>(&W::restore), "void",
                 {"varnock.internal.repository.DataSource"});
        // Not overloaded, so the member pointer needs no cast.
        d.method("getFileExport", &W::getFileExport, "varnock.internal.repository.FileExport",
                 {"varnock.internal.repository.FileExportType"});
        // Name-value calls have no fixed number of arguments and so do not fit the fixed lists
        // above; they are added straight to the class object once those are in place.
        internal::kx::addVariadicMethods(d.classObject());
    }
};
