/*
 * Steers the copying of an object graph into a repository: for each object met it decides whether
 * to copy it or to refer to an equal one already stored. It wraps a copy strategy, to which it
 * forwards the callbacks for primitives, begin and end, and whatever has to be copied. The
 * decision is made in classify, which also records the results and remembers in copying which
 * objects are under way. For a stored object the callbacks set the reference on the owner's copy
 * themselves.
 */
#include "repository/strategies/AddToTargetRepositoryStrategy.hpp"

#include "ormel/ReferenceCollection.hpp"
#include "target/Alias.hpp"
#include "varnock/errors/CommandMessages.hpp"
#include "varnock/errors/Exception.hpp"

namespace varnock::repository::internal {

namespace {

using PublicAccess = ormel::ModelElementImpl::ReflectionPrivateTag;

// Taking the base type makes the name getImpl resolve in ModelElement, whatever the derived handle
// declares.
ormel::ModelElementImpl& elementOf(ormel::ModelElement const& element) {
    return element.getImpl();
}

// A class declaring a read-only property whose opposite is composite (a back-reference to its
// container) cannot be added on its own.
void checkSupportedRoot(target::Data const& root) {
    auto const& cls = elementOf(root).getMetaClassImpl();
    for (auto const& [name, property] : cls.getOwnedAttributes()) {
        auto const& impl = property.getImpl();
        // The order matters: the opposite is dereferenced only once hasOpposite has confirmed it.
        if (impl.isReadOnly() && impl.hasOpposite() && impl.getOpposite()->isComposite()) {
            throw Exception<targetrepository::Command::TargetDataTypeNotSupported>(
                cls.getNarrowName());
        }
    }
}

}  // namespace

// The data manager is kept as a raw pointer and is not owned, so it must stay valid as long as
// objects are visited.
AddToTargetRepositoryStrategy::AddToTargetRepositoryStrategy(IDataManager* dataManager,
                                                             DataSource targetSource,
                                                             bool addHiddenAssociations)
    : copyStrategy(std::make_unique<model::foundation::TargetObjectCopyStrategy>()),
      dataManager(dataManager),
      targetSource(targetSource),
      addHiddenAssociations(addHiddenAssociations) {}

AddToTargetRepositoryStrategy::~AddToTargetRepositoryStrategy() = default;

// Only the root passes the support check; objects reached through properties do not. If classify
// finds a stored object to refer to, the copy strategy never sees the root and nothing is copied.
bool AddToTargetRepositoryStrategy::visitTargetObject(target::Data const& root) {
    checkSupportedRoot(root);
    if (classify(root)) {
        return false;
    }
    return copyStrategy->visitTargetObject(root);
}

bool AddToTargetRepositoryStrategy::beginTargetObject(target::Data const& object) {
    return copyStrategy->beginTargetObject(object);
}

bool AddToTargetRepositoryStrategy::endTargetObject(target::Data const& object) {
    return copyStrategy->endTargetObject(object);
}

bool AddToTargetRepositoryStrategy::foundTargetObjectProperty(ormel::meta::Property const& property,
                                                              ormel::Value const& value) {
    value.checkCompatible<target::Data>();
    target::Data data(value.getElement());
    // Comes before classify, so a skipped association leaves no result, is not validated and
    // cannot raise a conflict.
    if (skipsHidden(property)) {
        return false;
    }
    target::Object found = classify(data);
    if (!found) {
        return copyStrategy->foundTargetObjectProperty(property, value);
    }
    // The stored object takes the place of the source's neighbour: it is wrapped as a value of its
    // own class and set on the owner's copy, and the copy strategy is not called for it.
    auto reference =
        ormel::Value::createElement(target::Data(found), elementOf(found).getMetaClass());
    reference.checkCompatible<target::Data>();
    elementOf(copyStrategy->getCurrentObjectCopy())
        .set(property, reference, PublicAccess::PUBLIC_ACCESS);
    return false;
}

bool AddToTargetRepositoryStrategy::foundPrimitiveProperty(ormel::meta::Property const& property,
                                                           ormel::Value const& value) {
    return copyStrategy->foundPrimitiveProperty(property, value);
}

bool AddToTargetRepositoryStrategy::foundPrimitiveCollectionProperty(
    ormel::meta::Property const& property, ormel::Value const& value) {
    return copyStrategy->foundPrimitiveCollectionProperty(property, value);
}

bool AddToTargetRepositoryStrategy::foundTargetObjectCollectionElement(
    ormel::meta::Property const& property, ormel::Value const& collection,
    target::Data const& element, std::uint64_t index) {
    if (skipsHidden(property)) {
        return false;
    }
    target::Object found = classify(element);
    if (!found) {
        return copyStrategy->foundTargetObjectCollectionElement(property, collection, element,
                                                                index);
    }
    // Fetches the collection from the owner's copy, not from the source, which must stay
    // unchanged. The stored element is appended to it, and index is used only when the element is
    // copied.
    auto ownerValue =
        elementOf(copyStrategy->getCurrentObjectCopy()).get(property, PublicAccess::PUBLIC_ACCESS);
    ownerValue.checkCompatible<ormel::ReferenceCollection&>();
    auto* references = ownerValue.getReferenceCollection();
    // A compatible value may still yield no collection; this raises instead of dereferencing null.
    if (references == nullptr) {
        ownerValue.raiseIncompatible();
    }
    references->getGenericInterface().add(found);
    return false;
}

bool AddToTargetRepositoryStrategy::foundNonTargetObjectCollectionProperty(
    ormel::meta::Property const& property, ormel::Value const& value) {
    return copyStrategy->foundNonTargetObjectCollectionProperty(property, value);
}

void AddToTargetRepositoryStrategy::setTargetModel(ormel::Model const& model) {
    targetModel = model;
    copyStrategy->setTargetModel(model);
}

// Forgets the objects under way, whose raw addresses mean nothing for a later graph. The results
// are kept, so they add up over several roots until the strategy is destroyed.
void AddToTargetRepositoryStrategy::reset() {
    copying.clear();
    copyStrategy->reset();
}

std::vector<utilities::any_of_base<AddResult>> AddToTargetRepositoryStrategy::getResults() const {
    return results;
}

// A hidden property is followed only with addHiddenAssociations set; one that is not hidden is
// followed either way.
bool AddToTargetRepositoryStrategy::skipsHidden(ormel::meta::Property const& property) const {
    return property->isHidden() && !addHiddenAssociations;
}

// Returns the stored object to refer to, or an empty handle when the caller is to copy data. Empty
// thus covers four cases: already under way, promoted, new, and data that is not a target object.
// Throws on a conflict with what is stored.
target::Object AddToTargetRepositoryStrategy::classify(target::Data const& data) {
    auto& element = elementOf(data);
    // Handles cycles and shared objects: in A to B to A, the second visit to A ends here, without
    // another lookup or a second result.
    if (copying.count(&element) > 0) {
        return {};
    }
    if (auto const* objectImpl = dynamic_cast<target::Object::Impl const*>(&element)) {
        target::Object object(data);
        auto const cls = element.getMetaClass();
        auto const id = objectImpl->getId();
        target::Object found = dataManager->getTargetObject(cls, id);
        if (found) {
            // Class and id match but the content differs: the stored object is neither overwritten
            // nor silently referred to.
            if (!found->equalTo(object)) {
                throw Exception<targetrepository::Command::ObjectAlreadyInRepository>(
                    id, cls->getNarrowName(), cls->getName());
            }
            DataSource existingSource{};
            // A promoted object is copied although an equal one is stored, so it is marked as
            // under way like a new one. existingSource is read only on this path.
            if (dataManager->shouldPromote(found, targetSource, existingSource)) {
                results.emplace_back(
                    AddResult::Promote(object, targetSource, found, existingSource));
                copying.insert(&element);
                return {};
            }
            // Not entered in copying, so a stored object met twice is looked up twice and gives
            // two results.
            results.emplace_back(AddResult::Reference(object, targetSource));
            return found;
        }
        results.emplace_back(AddResult::Add(object, targetSource));
        copying.insert(&element);
    }

    // New to the repository, or data that is not a target object.
    data->validate();
    // Compares the identity of the class, so this applies to Alias itself and not to classes
    // derived from it.
    if (&element.getMetaClassImpl() == target::Alias::metaClass().get()) {
        target::Alias alias(data);
        auto const standsFor = elementOf(alias->getFor()).getMetaClass();
        auto const aliasId = alias->getId();
        // An alias must not share its id with a stored object of the class it stands for: an alias
        // X for an object of class C is refused if the repository already holds a C with id X.
        if (dataManager->getTargetObject(standsFor, aliasId)) {
            throw Exception<targetrepository::Command::AliasIdConflictsWithObjectId>(
                aliasId, standsFor->getNarrowName());
        }
    }
    return {};
}

}  // namespace varnock::repository::internal
