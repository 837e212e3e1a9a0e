#include "ormel/io/XmlSerializer.hpp"

#include <pugixml.hpp>

#include <boost/uuid/uuid_io.hpp>

#include "XmlFormat.hpp"
#include "bq/i18n/String.hpp"
#include "ormel/ReferenceCollection.hpp"
#include "ormel/detail/Raise.hpp"
#include "ormel/io/XmlLimits.hpp"

namespace ormel::io {

namespace {

constexpr auto publicAccess = ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS;

struct StringWriter : pugi::xml_writer {
    std::string data;
    void write(void const* bytes, std::size_t size) override {
        data.append(static_cast<char const*>(bytes), size);
    }
};

class Writer {
public:
    explicit Writer(SerializeCustomizer const& customizer) : customizer_(customizer) {}

    void writeElement(pugi::xml_node parent, ModelElement const& element, std::size_t depth) {
        if (depth > maxNestingDepth) {
            throw WriteError("Cannot write elements contained more than " +
                             std::to_string(maxNestingDepth) + " levels deep.");
        }
        auto const& cls = element->getMetaClassImpl();
        auto node = parent.append_child(format::elementTag);
        node.append_attribute(format::classAttribute) =
            format::encodeText(cls.getQualifiedName()).c_str();
        writeIdentity(node, element, cls);
        for (auto const& property : cls.getAllAttributes()) {
            auto const& p = property.getImpl();
            if (p.isDerived() || p.isReadOnly()) {
                continue;
            }
            Value const value = element->get(property, publicAccess);
            if (format::isValueType(p.getType())) {
                writeValues(node, p, value);
            } else if (p.getType()->isClass()) {
                writeElements(node, p, value, depth);
            } else {
                throw WriteError("Cannot write the property \"" +
                                 bq::i18n::to_string(p.getQualifiedName()) +
                                 "\": values of its type have no text form.");
            }
        }
    }

private:
    // Writes what names the element: its identity, its element identifier,
    // or both. False when it has neither.
    bool writeIdentity(pugi::xml_node node, ModelElement const& element,
                       meta::ClassImpl const& cls) {
        bool named = false;
        if (auto const id = customizer_.findIdProperty(cls)) {
            Value const value = element->get(id, publicAccess);
            auto const* text = value.getDatumAs<std::u16string>();
            node.append_attribute(format::idAttribute) =
                format::encodeText(text != nullptr ? *text : std::u16string()).c_str();
            named = true;
        }
        if (customizer_.usesElementIdentifiers()) {
            node.append_attribute(format::uuidAttribute) =
                boost::uuids::to_string(element->getElementId()).c_str();
            named = true;
        }
        return named;
    }

    static pugi::xml_node propertyNode(pugi::xml_node parent, char const* tag,
                                       meta::PropertyImpl const& p) {
        auto node = parent.append_child(tag);
        node.append_attribute(format::nameAttribute) = format::encodeText(p.getName()).c_str();
        return node;
    }

    static void writeValues(pugi::xml_node parent, meta::PropertyImpl const& p,
                            Value const& value) {
        auto node = propertyNode(parent, format::attributeTag, p);
        if (!p.isMany()) {
            if (value.hasDatum()) {
                node.append_attribute(format::valueAttribute) = format::valueText(value).c_str();
            }
            return;
        }
        auto const* items = value.getPrimitiveCollection();
        if (items == nullptr) {
            detail::raiseLogicError("A many-valued property read without its collection.");
        }
        for (std::size_t i = 0; i < items->size(); ++i) {
            node.append_child(format::itemTag).append_attribute(format::valueAttribute) =
                format::valueText(items->getValue(i)).c_str();
        }
    }

    void writeElements(pugi::xml_node parent, meta::PropertyImpl const& p, Value const& value,
                       std::size_t depth) {
        bool const composite = p.isComposite();
        auto const* items = p.isMany() ? value.getReferenceCollection() : nullptr;
        if (p.isMany() && items == nullptr) {
            detail::raiseLogicError("A many-valued property read without its collection.");
        }
        // Reading appends to collections, so an empty one needs no entry.
        if (items != nullptr && items->empty()) {
            return;
        }
        auto node = propertyNode(parent, composite ? format::containsTag : format::refersTag, p);
        auto write = [&](ModelElement const& item) {
            if (!item) {
                return;
            }
            if (composite) {
                writeElement(node, item, depth + 1);
            } else {
                writeTarget(node, p, item->isProxy() ? item->resolveProxy() : item);
            }
        };
        if (!p.isMany()) {
            write(value.getElement());
            return;
        }
        for (auto const& item : *items) {
            write(item);
        }
    }

    void writeTarget(pugi::xml_node parent, meta::PropertyImpl const& p,
                     ModelElement const& target) {
        if (!target) {
            return;
        }
        auto const& cls = target->getMetaClassImpl();
        auto node = parent.append_child(format::targetTag);
        node.append_attribute(format::classAttribute) =
            format::encodeText(cls.getQualifiedName()).c_str();
        if (!writeIdentity(node, target, cls)) {
            throw WriteError("Cannot write the reference of \"" +
                             bq::i18n::to_string(p.getQualifiedName()) + "\" to an element of \"" +
                             cls.getNarrowName() +
                             "\": the element has no identity and element identifiers are off.");
        }
    }

    SerializeCustomizer const& customizer_;
};

}  // namespace

void XmlSerializer::serialize(Model const& model, SerializationOutput& output) {
    pugi::xml_document document;
    auto root = document.append_child(format::rootTag);
    root.append_attribute(format::versionAttribute) = format::version;
    Writer writer(customizer_);
    for (auto const& element : model->getTopLevelElements()) {
        writer.writeElement(root, element, 0);
    }
    StringWriter text;
    document.save(text, "  ",
                  customizer_.usesIndentation() ? pugi::format_indent : pugi::format_raw,
                  pugi::encoding_utf8);
    output.write(text.data);
    output.commit();
}

}  // namespace ormel::io
