#include "sharing/SerializeToZORBELCodeStrategy.hpp"

#include <functional>
#include <stdexcept>
#include <utility>

#include <boost/uuid/nil_generator.hpp>

#include "bq/i18n/String.hpp"
#include "errors/InternalErrors.hpp"
#include "errors/Raise.hpp"
#include "ormel/AbstractPrimitiveCollection.hpp"
#include "ormel/DefaultWorkQueueFactory.hpp"
#include "ormel/Model.hpp"
#include "ormel/ModelConstellation.hpp"
#include "ormel/meta/PrimitiveType.hpp"
#include "repository/sandbox/SandboxModel.hpp"
#include "sharing/HostText.hpp"
#include "varnock/foundation/utils/ValueToString.hpp"
#include "varnock/repository/DataSource.hpp"
#include "varnock/utilities/ormel/Conversions.hpp"
#include "zx/Matrix.hpp"

namespace varnock::repository::internal::sharing {

namespace {

constexpr auto publicAccess = ormel::ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS;

// Names the generated file itself uses; a variable of that name would shadow them.
bool isNameTheFileUses(std::u16string_view name) {
    for (std::u16string_view const used : {u"char", u"target", u"varargin", u"true", u"false"}) {
        if (name == used) {
            return true;
        }
    }
    return false;
}

bool isTargetObject(target::Data const& data) {
    return data.implIf<target::Object::Impl>() != nullptr;
}

std::u16string identifierOf(target::Data const& data) {
    return target::Object(data)->getId();
}

std::u16string const& qualifiedNameOf(target::Data const& data) {
    return data->getMetaClassImpl().getQualifiedName();
}

std::u16string partialNameOf(target::Data const& data) {
    return utilities::ormel::Conversions::getPartiallyQualifiedName(data->getMetaClass());
}

bool isAssignable(ormel::meta::Property const& property) {
    return !property->isReadOnly() && property->isSettable();
}

bool isQuoted(ormel::meta::Type const& type) {
    auto const& impl = type.getImpl();
    if (impl.isEnum()) {
        return true;
    }
    return impl.getCategory() == ormel::meta::TypeCategory::Primitive &&
           static_cast<ormel::meta::PrimitiveTypeImpl const&>(impl).getPrimitiveKind() ==
               ormel::meta::PrimitiveKind::String;
}

}  // namespace

SerializeToZORBELCodeStrategy::SerializeToZORBELCodeStrategy(IMultiContextRepository* repository,
                                                             std::u16string const& indent)
    : repository(repository), indent(indent) {}

SerializeToZORBELCodeStrategy::~SerializeToZORBELCodeStrategy() = default;

bool SerializeToZORBELCodeStrategy::visitTargetObject(target::Data const& object) {
    if (variableNames.contains(object)) {
        return false;
    }
    if (isTargetObject(object)) {
        target::Object const found = repository->get(object->getMetaClass(), identifierOf(object));
        if (found && repository->getDataSource(found) == DataSource::ZorbelInstall) {
            writeLine(code, u"% Export skipped for '" + qualifiedNameOf(found) + u"' '" +
                                commentText(identifierOf(found)) +
                                u"' object is included with ZORBEL.");
            return false;
        }
    }
    Frame frame;
    frame.object = object;
    frame.variableName = makeVariableName(object);
    pushFrame(std::move(frame));
    return true;
}

bool SerializeToZORBELCodeStrategy::beginTargetObject(target::Data const& /*object*/) {
    Frame& frame = frames.back();
    if (frame.variableName.empty()) {
        return true;
    }
    if (isTargetObject(frame.object)) {
        writeLine(frame.code, u"% Create " + qualifiedNameOf(frame.object) + u" \"" +
                                  commentText(identifierOf(frame.object)) + u"\"");
    }
    writeLine(frame.code, frame.variableName + u" = target.create(" +
                              quoteHostText(partialNameOf(frame.object)) + u");");
    return true;
}

bool SerializeToZORBELCodeStrategy::endTargetObject(target::Data const& /*object*/) {
    Frame frame = std::move(frames.back());
    frames.pop_back();
    if (!frame.variableName.empty()) {
        if (!frames.empty()) {
            writeLine(frames.back().code,
                      frame.ownerExpression + u" = " + frame.variableName + u";");
        }
        code += frame.code;
        code += u'\n';
    } else if (!frames.empty()) {
        frames.back().code += frame.code;
    }
    return true;
}

bool SerializeToZORBELCodeStrategy::foundTargetObjectProperty(ormel::meta::Property const& property,
                                                              ormel::Value const& value) {
    if (property->isHidden()) {
        return false;
    }
    value.checkCompatible<target::Data>();
    target::Data const child(value.getElement());
    if (!child) {
        return false;
    }
    Frame frame;
    frame.object = child;
    frame.ownerExpression = accessExpression(frames.back()) + u"." + property->getName();
    if (isAssignable(property)) {
        if (writeReference(frame)) {
            return false;
        }
        pushFrame(std::move(frame));
        return true;
    }
    // Written already: the walker would not enter it again, and nothing can be assigned here.
    if (variableNames.contains(child) || placements.contains(child)) {
        return false;
    }
    placements[child] = Placement{frame.ownerExpression, nearestNamedObject()};
    pushFrame(std::move(frame));
    return true;
}

bool SerializeToZORBELCodeStrategy::foundPrimitiveProperty(ormel::meta::Property const& property,
                                                           ormel::Value const& value) {
    if (property->isHidden() || !isAssignable(property)) {
        return false;
    }
    bool const isDefault = withDefaultInstance([&](target::Data const& instance) {
        return value == instance->get(property, publicAccess);
    });
    if (isDefault) {
        return false;
    }
    Frame& frame = frames.back();
    writeLine(frame.code, accessExpression(frame) + u"." + property->getName() + u" = " +
                              convertValue(value) + u";");
    return true;
}

bool SerializeToZORBELCodeStrategy::foundPrimitiveCollectionProperty(
    ormel::meta::Property const& property, ormel::Value const& value) {
    if (property->isHidden() || !isAssignable(property)) {
        return false;
    }
    value.checkCompatible<ormel::AbstractPrimitiveCollection&>();
    ormel::AbstractPrimitiveCollection const* collection = value.getPrimitiveCollection();
    if (collection == nullptr) {
        value.raiseIncompatible();
    }
    std::u16string list;
    if (collection->empty()) {
        // An empty list has no text of its own; it only needs writing where the class's default
        // holds items.
        bool const emptyByDefault = withDefaultInstance([&](target::Data const& instance) {
            auto const* defaults = instance->get(property, publicAccess).getPrimitiveCollection();
            return defaults == nullptr || defaults->empty();
        });
        if (emptyByDefault) {
            return false;
        }
        list = u"[]";
    } else {
        list = listText(value);
    }
    Frame& frame = frames.back();
    writeLine(frame.code,
              accessExpression(frame) + u"." + property->getName() + u" = " + list + u";");
    return true;
}

bool SerializeToZORBELCodeStrategy::foundTargetObjectCollectionElement(
    ormel::meta::Property const& property, ormel::Value const& /*collection*/,
    target::Data const& element, std::uint64_t /*index*/) {
    if (property->isHidden() || !isAssignable(property)) {
        return false;
    }
    Frame& holder = frames.back();
    std::uint32_t index = 1;
    if (holder.collectionProperty == property) {
        index = holder.nextIndex++;
    } else {
        holder.collectionProperty = property;
        holder.nextIndex = 2;
    }
    Frame frame;
    frame.object = element;
    frame.ownerExpression = accessExpression(holder) + u"." + property->getName() + u"(" +
                            bq::i18n::to_ustring(std::to_string(index)) + u")";
    if (writeReference(frame)) {
        return false;
    }
    pushFrame(std::move(frame));
    return true;
}

bool SerializeToZORBELCodeStrategy::foundNonTargetObjectCollectionProperty(
    ormel::meta::Property const& property, ormel::Value const& /*value*/) {
    if (property->isHidden()) {
        return true;
    }
    if (isAssignable(property)) {
        raiseInternal<std::logic_error>(internal_errors::SerializerNonObjectCollection);
    }
    return true;
}

std::vector<std::u16string> SerializeToZORBELCodeStrategy::getVariableNames(
    std::vector<target::Object> const& objects) const {
    return getVariableNames(std::vector<target::Data>(objects.begin(), objects.end()));
}

std::vector<std::u16string> SerializeToZORBELCodeStrategy::getVariableNames(
    std::vector<target::Data> const& objects) const {
    std::vector<std::u16string> names;
    for (auto const& object : objects) {
        if (auto const found = variableNames.find(object); found != variableNames.end()) {
            names.push_back(found->second);
        }
    }
    return names;
}

std::u16string SerializeToZORBELCodeStrategy::convertValue(ormel::Value const& value) const {
    std::u16string const text = foundation::utils::ValueToString::convert(value);
    return isQuoted(value.getType()) ? quoteHostText(text) : text;
}

void SerializeToZORBELCodeStrategy::writeLine(std::u16string& stream,
                                              std::u16string const& text) const {
    stream += indent;
    stream += text;
    stream += u'\n';
}

std::u16string SerializeToZORBELCodeStrategy::makeVariableName(target::Data const& object) {
    std::u16string base = bq::i18n::to_lower(object->getMetaClassImpl().getName());
    if (base == u"function") {
        base = u"signature";
    } else if (!matrix::detail::noninlined::zx_array_api::zxIsValidZblName(base) ||
               isNameTheFileUses(base)) {
        base += u"object";
    }
    auto const [counter, inserted] = nameCounters.try_emplace(base, 1);
    std::u16string name = base;
    if (!inserted) {
        name += bq::i18n::to_ustring(std::to_string(++counter->second));
    }
    // A counted name can be the bare name of another class ("board2" of a class Board2).
    while (!givenNames.insert(name).second) {
        name = base + bq::i18n::to_ustring(std::to_string(++counter->second));
    }
    variableNames[object] = name;
    return name;
}

bool SerializeToZORBELCodeStrategy::writeReference(Frame& child) {
    if (isTargetObject(child.object)) {
        target::Object const found =
            repository->get(child.object->getMetaClass(), identifierOf(child.object));
        if (found && repository->getDataSource(found) == DataSource::ZorbelInstall) {
            writeLine(frames.back().code, child.ownerExpression + u" = target.get(" +
                                              quoteHostText(partialNameOf(child.object)) + u", " +
                                              quoteHostText(identifierOf(child.object)) + u");");
            return true;
        }
    }
    if (auto const named = variableNames.find(child.object); named != variableNames.end()) {
        writeLine(frameAfterCreationOf(child.object).code,
                  child.ownerExpression + u" = " + named->second + u";");
        return true;
    }
    if (auto const placed = placements.find(child.object); placed != placements.end()) {
        Placement const& placement = placed->second;
        writeLine(frameAfterCreationOf(placement.namedHolder).code,
                  child.ownerExpression + u" = " + placement.expression + u";");
        return true;
    }
    child.variableName = makeVariableName(child.object);
    return false;
}

void SerializeToZORBELCodeStrategy::pushFrame(Frame frame) {
    frames.push_back(std::move(frame));
}

std::u16string const& SerializeToZORBELCodeStrategy::accessExpression(Frame const& frame) const {
    return frame.variableName.empty() ? frame.ownerExpression : frame.variableName;
}

SerializeToZORBELCodeStrategy::Frame& SerializeToZORBELCodeStrategy::frameAfterCreationOf(
    target::Data const& object) {
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
        if (!frame->variableName.empty() && frame->object == object) {
            return *frame;
        }
    }
    return frames.back();
}

target::Data SerializeToZORBELCodeStrategy::nearestNamedObject() const {
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
        if (!frame->variableName.empty()) {
            return frame->object;
        }
    }
    return {};
}

std::u16string SerializeToZORBELCodeStrategy::listText(ormel::Value const& value) const {
    std::vector<ormel::Value> const items = value.getPrimitiveCollection()->getValues();
    std::u16string const separator = u", ...\n" + indent + u"    ";
    std::u16string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
        text += convertValue(items[i]);
    }
    return items.size() > 1 ? u"[" + text + u"]" : text;
}

bool SerializeToZORBELCodeStrategy::withDefaultInstance(
    std::function<bool(target::Data const&)> const& test) const {
    // A model of its own for every instance, so that no default instance is ever shared; both live
    // until the test has read what it needs.
    auto model = ormel::Model::create(boost::uuids::nil_uuid(), ormel::ModelConstellation{},
                                      std::function(ormel::DefaultWorkQueueFactory{}));
    SandboxModel sandbox(model);
    target::Data const instance = sandbox.create(frames.back().object->getMetaClass());
    return test(instance);
}

}  // namespace varnock::repository::internal::sharing
