/*
 * Turns a model into XML text, building one small pugixml tree for each top-level element and
 * streaming it to the output. The writer goes down recursively: plain values become text
 * attributes, contained elements become nested elements, and other references become targets that
 * carry only a class and an identity. One writer serves the whole run, so encoded names are shared
 * between elements. The root tag is written by hand around the printed trees, and the output is
 * committed only after the closing tag.
 */
#include "ormel/io/XmlSerializer.hpp"

#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <unordered_map>

#include <boost/uuid/uuid_io.hpp>

#include "XmlFormat.hpp"
#include "bq/i18n/String.hpp"
#include "ormel/ReferenceCollection.hpp"
#include "ormel/detail/Raise.hpp"
#include "ormel/io/XmlLimits.hpp"

namespace ormel::io {

namespace {

constexpr auto publicAccess = ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS;

// Hands pugixml's chunks straight to the output, flushing every few of them, so the whole text
// is never held a second time. A failure part way leaves the output uncommitted, so the file
// stays as it was.
struct OutputWriter : pugi::xml_writer {
    // Counted in bytes: 1 << 20 is 1,048,576. A chunk is passed on whole before the test, so with
    // 1,048,000 bytes pending a chunk of 2,000 brings the count to 1,050,000, which flushes and
    // starts again from zero.
    static constexpr std::size_t flushEvery = std::size_t{1} << 20;

    explicit OutputWriter(SerializationOutput& output) : output(output) {}
    void write(void const* bytes, std::size_t size) override {
        output.write(std::string_view(static_cast<char const*>(bytes), size));
        pending += size;
        if (pending >= flushEvery) {
            output.flush();
            pending = 0;
        }
    }
    SerializationOutput& output;
    std::size_t pending = 0;
};

class Writer {
public:
    explicit Writer(SerializeCustomizer const& customizer) : customizer_(customizer) {}

    void writeElement(pugi::xml_node parent, ModelElement const& element, std::size_t depth) {
        // Top-level elements come in at depth 0 and contained ones at depth + 1, so an element at
        // exactly maxNestingDepth is still written and its child throws. This also bounds the
        // recursion.
        if (depth > maxNestingDepth) {
            throw WriteError("Cannot write elements contained more than " +
                             std::to_string(maxNestingDepth) + " levels deep.");
        }
        auto const& cls = element->getMetaClassImpl();
        auto node = parent.append_child(format::elementTag);
        node.append_attribute(format::classAttribute) = nameOf(cls);
        // The result is ignored here: an element with no identity can still be written in place,
        // and only a reference to it needs one.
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
    // Class and property names as written, encoded once per writer.
    char const* nameOf(meta::ClassImpl const& cls) {
        // The lookup inserts an empty string for a new key, and empty means not encoded yet.
        // Rehashing an unordered_map does not move its elements, so the returned pointer stays
        // good while later names are added. Keys are addresses, so the class and property objects
        // must outlive the writer.
        auto& name = names_[&cls];
        if (name.empty()) {
            name = format::encodeText(cls.getQualifiedName());
        }
        return name.c_str();
    }
    char const* nameOf(meta::PropertyImpl const& p) {
        auto& name = names_[&p];
        if (name.empty()) {
            name = format::encodeText(p.getName());
        }
        return name.c_str();
    }

    // Writes what names the element: its identity, its element identifier,
    // or both. False when it has neither.
    bool writeIdentity(pugi::xml_node node, ModelElement const& element,
                       meta::ClassImpl const& cls) {
        bool named = false;
        if (auto const id = customizer_.findIdProperty(cls)) {
            Value const value = element->get(id, publicAccess);
            auto const* text = value.getDatumAs<std::u16string>();
            // The attribute is written even when the property holds no text, with an empty value.
            // pugixml copies the characters, so the temporary string may die at the end of the
            // statement.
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

    pugi::xml_node propertyNode(pugi::xml_node parent, char const* tag,
                                meta::PropertyImpl const& p) {
        auto node = parent.append_child(tag);
        node.append_attribute(format::nameAttribute) = nameOf(p);
        return node;
    }

    void writeValues(pugi::xml_node parent, meta::PropertyImpl const& p, Value const& value) {
        auto node = propertyNode(parent, format::attributeTag, p);
        if (!p.isMany()) {
            // An unset single value leaves an entry without a value attribute, which keeps it
            // distinct from a value whose text is empty.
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
        // Stays null for a single-valued property, which is read through getElement() below; null
        // for a many-valued one is an internal error.
        auto const* items = p.isMany() ? value.getReferenceCollection() : nullptr;
        if (p.isMany() && items == nullptr) {
            detail::raiseLogicError("A many-valued property read without its collection.");
        }
        // Reading appends to collections, so an empty one needs no entry.
        if (items != nullptr && items->empty()) {
            return;
        }
        // A single-valued property gets its entry even when it refers to nothing; the entry then
        // has no children.
        auto node = propertyNode(parent, composite ? format::containsTag : format::refersTag, p);
        auto write = [&](ModelElement const& item) {
            if (!item) {
                return;
            }
            if (composite) {
                writeElement(node, item, depth + 1);
            } else {
                // A proxy is resolved first, so that class and identity are read from the element
                // it stands for. If that yields an empty element, writeTarget adds nothing.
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
        node.append_attribute(format::classAttribute) = nameOf(cls);
        // A class alone would not tell which element is meant, so the whole write fails here
        // rather than leave a reference that cannot be followed.
        if (!writeIdentity(node, target, cls)) {
            throw WriteError("Cannot write the reference of \"" +
                             bq::i18n::to_string(p.getQualifiedName()) + "\" to an element of \"" +
                             cls.getNarrowName() +
                             "\": the element has no identity and element identifiers are off.");
        }
    }

    SerializeCustomizer const& customizer_;
    std::unordered_map<void const*, std::string> names_;
};

}  // namespace

void XmlSerializer::serialize(Model const& model, SerializationOutput& output) {
    bool const indented = customizer_.usesIndentation();
    auto const flags = indented ? pugi::format_indent : pugi::format_raw;
    auto const elements = model->getTopLevelElements();
    OutputWriter text(output);
    Writer writer(customizer_);
    // With no elements pugixml saves the bare root itself, declaration included, and closes it in
    // a single tag, where the path below would write separate opening and closing tags.
    if (elements.empty()) {
        pugi::xml_document document;
        document.append_child(format::rootTag).append_attribute(format::versionAttribute) =
            format::version;
        document.save(text, "  ", flags, pugi::encoding_utf8);
        output.commit();
        return;
    }
    // One top-level element at a time, each in the same small tree, printed at the depth it has
    // in the whole document: the text is what saving the whole document writes, without a tree of
    // the whole model in memory.
    std::string const newline = indented ? "\n" : "";
    // Must match what pugixml's save would print, line breaks included. The version goes in
    // unescaped, so it must hold no characters that XML reserves.
    std::string const head = std::string("<?xml version=\"1.0\"?>") + newline + "<" +
                             format::rootTag + " " + format::versionAttribute + "=\"" +
                             format::version + "\">" + newline;
    text.write(head.data(), head.size());
    pugi::xml_document tree;
    for (auto const& element : elements) {
        // Drops the previous element's nodes, so the tree never holds more than one top-level
        // element with its contents.
        tree.reset();
        writer.writeElement(tree, element, 0);
        // Unlike save, print adds no declaration. Depth 1 indents the element by two spaces and
        // its children by four when indentation is on. Its buffer is emptied before it returns, so
        // the tail written later lands after it.
        tree.first_child().print(text, "  ", flags, pugi::encoding_utf8, 1);
    }
    std::string const tail = std::string("</") + format::rootTag + ">" + newline;
    text.write(tail.data(), tail.size());
    output.commit();
}

}  // namespace ormel::io
