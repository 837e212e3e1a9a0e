/*
 * Reads a model file into the target model in two passes. The bytes are loaded, line breaks are
 * noted, and pugixml parses the buffer in place; a Reader then walks the tree, creating elements
 * through the model builder and setting values and contained children on the way. References are
 * put aside and resolved once the whole tree has been read, so they may point forward in the file.
 * Class and property names are cached after their first check. Problems found in the file are
 * thrown as ReadError, with a line number when they concern its contents.
 */
#include "ormel/io/XmlParser.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <pugixml.hpp>

#include <boost/container_hash/hash.hpp>
#include <boost/uuid/string_generator.hpp>

#include "XmlFormat.hpp"
#include "bq/i18n/String.hpp"
#include "ormel/ReferenceCollection.hpp"
#include "ormel/detail/Raise.hpp"
#include "ormel/io/XmlLimits.hpp"
#include "ormel/meta/MetaRegistry.hpp"

namespace ormel::io {

namespace {

namespace fs = std::filesystem;

std::string inQuotes(std::u16string_view text) {
    return "\"" + bq::i18n::to_string(text) + "\"";
}

// A file's bytes, parsed in place, and where its lines break: the parse overwrites the bytes, so
// the lines of messages are counted before it.
struct Source {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    // Offsets of the line feeds in ascending order, which the binary search in lineOf relies on.
    std::vector<std::uint32_t> newlines;

    std::string lineOf(std::ptrdiff_t offset) const {
        auto const at = static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0));
        auto const before = std::lower_bound(newlines.begin(), newlines.end(), at);
        return std::to_string(1 + (before - newlines.begin()));
    }
};

Source readFile(std::u16string const& path) {
    fs::path native;
    try {
        native = fs::path(path);
    } catch (std::exception const&) {
        throw ReadError("Cannot read the file " + inQuotes(path) + ": the path is not valid text.");
    }
    std::error_code error;
    // A path that does not exist also ends here, as does a directory or a pipe, whose size would
    // mean nothing for the buffer.
    if (!fs::is_regular_file(native, error)) {
        throw ReadError("Cannot read the file " + inQuotes(path) + ": it is not a regular file.");
    }
    auto const size = fs::file_size(native, error);
    if (error) {
        throw ReadError("Cannot read the file " + inQuotes(path) + ": " + error.message() + ".");
    }
    // Offsets of line feeds are stored in 32 bits, so the size limit must not outgrow them.
    static_assert(maxFileSize <= std::numeric_limits<std::uint32_t>::max());
    if (size > maxFileSize) {
        throw ReadError("Cannot read the file " + inQuotes(path) + ": it is larger than " +
                        std::to_string(maxFileSize) + " bytes.");
    }
    std::ifstream in(native, std::ios::binary);
    if (!in) {
        throw ReadError("Cannot open the file " + inQuotes(path) + ".");
    }
    Source source;
    // Not zeroed first: every byte kept is read.
    source.bytes = std::make_unique_for_overwrite<char[]>(std::max<std::size_t>(size, 1));
    in.read(source.bytes.get(), static_cast<std::streamsize>(size));
    // The count really read is kept, so the parse does not run into bytes that were not filled if
    // the file became shorter.
    source.size = static_cast<std::size_t>(in.gcount());
    // The file may have grown since it was measured.
    if (in && in.peek() != std::char_traits<char>::eof()) {
        throw ReadError("Cannot read the file " + inQuotes(path) +
                        ": it changed while being read.");
    }
    if (in.bad()) {
        throw ReadError("Cannot read the file " + inQuotes(path) + ".");
    }
    auto const* const begin = source.bytes.get();
    auto const* const end = begin + source.size;
    // Each search starts one past the last line feed. At the end of the buffer, or with an empty
    // file, the remaining length is 0 and memchr returns null, which ends the loop.
    for (auto const* at = begin; (at = static_cast<char const*>(std::memchr(
                                      at, '\n', static_cast<std::size_t>(end - at)))) != nullptr;
         ++at) {
        source.newlines.push_back(static_cast<std::uint32_t>(at - begin));
    }
    return source;
}

// One target of a reference, with its class already checked. The offset is kept because a failed
// lookup is reported long after the tag was read.
struct Target {
    meta::Class cls;
    ElementId id;
    std::ptrdiff_t offset;
};

// One <refers> tag waiting for the end of the first pass. An empty list of targets has a meaning
// too: it unsets a single-valued property.
struct PendingReference {
    ModelElement element;
    meta::Property property;
    std::vector<Target> targets;
};

// Holds the state of reading one document: identifiers seen, references waiting, and name caches.
// Use a new Reader for each document, since none of this is reset between calls of read.
class Reader {
public:
    // Path, source, model, builder and customizer are kept by reference, so they must outlive the
    // Reader.
    Reader(std::u16string const& path, Source const& source, Model const& model,
           ModelBuilder& builder, ParseCustomizer const& customizer)
        : path_(path), source_(source), model_(model), builder_(builder), customizer_(customizer) {}

    void read(pugi::xml_document const& document) {
        pugi::xml_node root;
        for (auto node : document.children()) {
            if (node.type() == pugi::node_element) {
                if (root) {
                    fail(node, "The document has more than one root element.");
                }
                root = node;
            } else if (node.type() != pugi::node_declaration) {
                fail(node, "The document holds something besides its root element.");
            }
        }
        // With no root at all, name() of the empty node is an empty text, so this one test covers
        // an absent root and a wrong one.
        if (!root || std::string_view(root.name()) != format::rootTag) {
            fail(root, std::string("The root element must be <") + format::rootTag + ">.");
        }
        // A missing attribute reads as an empty text and so fails the comparison like any other
        // version.
        if (std::string_view(attributesOf(root, {format::versionAttribute})[0].value()) !=
            format::version) {
            fail(root, std::string("The file is not of format version ") + format::version + ".");
        }
        for (auto node : root.children()) {
            expectTag(node, format::elementTag);
            // The empty class means that any class will do at the top, and depth counts from 0.
            readElement(node, meta::Class(), 0);
        }
        // This must wait until all elements are read: a target may stand later in the file than
        // the reference to it, and byElementId_ is complete only now.
        for (auto const& pending : references_) {
            resolve(pending);
        }
    }

private:
    [[noreturn]] void failAt(std::ptrdiff_t offset, std::string const& message) const {
        throw ReadError("Cannot read the file " + inQuotes(path_) + " (line " +
                        source_.lineOf(offset) + "): " + message);
    }

    [[noreturn]] void fail(pugi::xml_node node, std::string const& message) const {
        failAt(node ? node.offset_debug() : 0, message);
    }

    // Text and CDATA are refused here as well as other tags. Indentation causes no error, because
    // the parse flags drop text that is only white space.
    void expectTag(pugi::xml_node node, char const* tag) const {
        if (node.type() != pugi::node_element) {
            fail(node, std::string("Only <") + tag + "> may appear here, not text.");
        }
        if (std::string_view(node.name()) != tag) {
            fail(node,
                 std::string("Only <") + tag + "> may appear here, not <" + node.name() + ">.");
        }
    }

    // The node's attributes in one pass, by the place of their names in allowed (three at most);
    // each of those may appear once, and no other.
    std::array<pugi::xml_attribute, 3> attributesOf(
        pugi::xml_node node, std::initializer_list<char const*> allowed) const {
        // The result follows the order of allowed and not of the file, so callers can pick by
        // position. An attribute that is not there leaves an empty handle, which callers must test
        // where they need it.
        std::array<pugi::xml_attribute, 3> found;
        for (auto attribute : node.attributes()) {
            char const* const name = attribute.name();
            auto const at = std::find_if(allowed.begin(), allowed.end(), [name](char const* known) {
                return std::strcmp(known, name) == 0;
            });
            if (at == allowed.end()) {
                fail(node, "The attribute \"" + std::string(name) + "\" does not belong to <" +
                               node.name() + ">.");
            }
            auto& slot = found.at(static_cast<std::size_t>(at - allowed.begin()));
            if (slot) {
                fail(node, "The attribute \"" + std::string(name) + "\" appears twice.");
            }
            slot = attribute;
        }
        return found;
    }

    // Stray content is refused instead of being skipped, so nothing in a file is silently ignored.
    void expectNoChildren(pugi::xml_node node) const {
        if (auto child = node.first_child()) {
            fail(child, std::string("<") + node.name() + "> holds nothing here.");
        }
    }

    std::u16string text(pugi::xml_node node, pugi::xml_attribute attribute) const {
        auto decoded = format::decodeText(attribute.value());
        if (!decoded) {
            fail(node, "The attribute \"" + std::string(attribute.name()) +
                           "\" is not well-formed text.");
        }
        return std::move(*decoded);
    }

    // The class named by the node's class attribute; it must conform to
    // expected (when given) and name elements of a model.
    meta::Class classOf(pugi::xml_node node, pugi::xml_attribute attribute,
                        meta::Type const& expected) {
        if (!attribute) {
            fail(node, "The class is missing.");
        }
        // Files name few classes many times: a name seen before is not decoded again.
        std::string_view const written = attribute.value();
        // The map compares with std::less<>, so the view is looked up without making a string of
        // it.
        auto known = classes_.find(written);
        if (known == classes_.end()) {
            auto const name = text(node, attribute);
            auto const found = meta::Class::narrow(meta::MetaRegistry::findType(name));
            if (!found || found->isEnum()) {
                fail(node, "There is no class " + inQuotes(name) + ".");
            }
            if (!found->conformsTo(ModelElement::metaClass().getImpl())) {
                fail(node, "The class " + inQuotes(name) + " has no model elements.");
            }
            // Stored after the checks that depend on the class alone. The key is the text as
            // written, still escaped, and the decoded name is kept beside it for messages.
            known = classes_.emplace(std::string(written), std::make_pair(found, name)).first;
        }
        auto const& [cls, name] = known->second;
        // This stays outside the cache because expected changes from place to place: a class that
        // fits one property may not fit the next.
        if (expected && !cls->conformsTo(expected)) {
            fail(node, "The class " + inQuotes(name) + " is not a " +
                           inQuotes(expected->getQualifiedName()) + ".");
        }
        return cls;
    }

    // A missing attribute gives the nil identifier, meaning none. Nil in the file is therefore an
    // error, as it could not be told apart from a missing one.
    boost::uuids::uuid uuidOf(pugi::xml_node node, pugi::xml_attribute attribute) const {
        if (!attribute) {
            return {};
        }
        std::string_view const value = attribute.value();
        boost::uuids::uuid id{};
        try {
            // The generator also takes braces and missing dashes; only the
            // canonical form is written.
            if (value.size() == 36) {
                id = boost::uuids::string_generator()(value.begin(), value.end());
            }
        } catch (std::exception const&) {
            id = {};
        }
        // Wrong length, a parse error and a written nil all arrive here as nil.
        if (id.is_nil()) {
            fail(node, "The element identifier \"" + std::string(value) + "\" is not valid.");
        }
        return id;
    }

    ElementId elementIdOf(pugi::xml_node node, pugi::xml_attribute id,
                          pugi::xml_attribute uuid) const {
        return ElementId(id ? text(node, id) : std::u16string(), uuidOf(node, uuid));
    }

    // The writable property of cls that the tag names, as before when the tag named it.
    meta::Property const* knownProperty(pugi::xml_attribute attribute,
                                        meta::ClassImpl const& cls) const {
        auto const found = properties_.find(&cls);
        if (found == properties_.end()) {
            return nullptr;
        }
        std::string_view const written = attribute.value();
        for (auto const& [name, property] : found->second) {
            if (name == written) {
                return &property;
            }
        }
        return nullptr;
    }

    meta::Property propertyOf(pugi::xml_node node, meta::ClassImpl const& cls) {
        // Other attributes of the tag are not looked at here; the read methods check them through
        // attributesOf.
        auto const attribute = node.attribute(format::nameAttribute);
        if (!attribute) {
            fail(node, "The property name is missing.");
        }
        if (auto const* known = knownProperty(attribute, cls)) {
            return *known;
        }
        auto const name = text(node, attribute);
        auto property = cls.findProperty(name);
        if (!property) {
            fail(node, "The class " + inQuotes(cls.getQualifiedName()) + " has no property " +
                           inQuotes(name) + ".");
        }
        if (property->isDerived() || property->isReadOnly()) {
            fail(node,
                 "The property " + inQuotes(property->getQualifiedName()) + " cannot be written.");
        }
        // Entered after both checks, so whatever knownProperty finds exists and can be written.
        // The property goes back by value, which keeps it valid when the list grows.
        properties_[&cls].emplace_back(attribute.value(), property);
        return property;
    }

    // The properties the reading of the node sets whatever the element held: those of its
    // <attribute> tags, and the single-valued composite ones of its <contains> tags (the file's
    // child or none). Tags that do not name such a property are left to the reading, which
    // reports what is wrong with them in order.
    std::vector<meta::PropertyImpl const*> const& filledBy(pugi::xml_node node,
                                                           meta::ClassImpl const& cls) {
        // The vector is shared by all calls to save allocations. Reading a child element fills it
        // anew, so the answer must be used up before any child is read.
        auto& filled = filled_;
        filled.clear();
        for (auto child : node.children()) {
            if (child.type() != pugi::node_element) {
                continue;
            }
            std::string_view const tag = child.name();
            bool const contains = tag == format::containsTag;
            if (!contains && tag != format::attributeTag) {
                continue;
            }
            auto const attribute = child.attribute(format::nameAttribute);
            meta::Property const* property = attribute ? knownProperty(attribute, cls) : nullptr;
            meta::Property looked;
            if (attribute && property == nullptr) {
                // A name found here is not cached, as the cache is for names that propertyOf has
                // checked and reported on.
                if (auto const name = format::decodeText(attribute.value())) {
                    looked = cls.findProperty(*name);
                    property = &looked;
                }
            }
            if (property == nullptr || !*property || (*property)->isDerived() ||
                (*property)->isReadOnly()) {
                continue;
            }
            // A <contains> tag counts for a single composite property, but not for a many-valued
            // one, because its children are added to what the element already holds. An
            // <attribute> tag counts whenever the type is a value type, many-valued or not, since
            // its values are set as a whole.
            if (contains ? (*property)->isComposite() && !(*property)->isMany()
                         : format::isValueType((*property)->getType())) {
                filled.push_back(property->get());
            }
        }
        return filled;
    }

    // Element identifiers name one element of a model.
    bool isInModel(boost::uuids::uuid const& id) {
        // The identifiers are collected on first use, so a file without any does not walk the
        // model, and one with thousands walks it once. The set is not updated afterwards;
        // identifiers from the file itself are watched by byElementId_.
        if (!modelIds_) {
            modelIds_.emplace();
            model_->forEachElement([this](ModelElement const& element) {
                modelIds_->insert(element->getElementId());
                return true;
            });
        }
        return modelIds_->count(id) != 0;
    }

    // Creates the element first and then works through its tags in file order, calling itself
    // through readChildren for contained elements. It does not attach the element to a parent; the
    // caller does that.
    ModelElement readElement(pugi::xml_node node, meta::Type const& expected, std::size_t depth) {
        // Limits the recursion, and with it the stack a deeply nested file can use. Top elements
        // have depth 0, so a limit of 2 would allow an element, its child and its grandchild.
        if (depth > maxNestingDepth) {
            fail(node, "Elements are contained more than " + std::to_string(maxNestingDepth) +
                           " levels deep.");
        }
        auto const [classAttribute, idAttribute, uuidAttribute] = attributesOf(
            node, {format::classAttribute, format::idAttribute, format::uuidAttribute});
        auto const cls = classOf(node, classAttribute, expected);
        if (cls->isAbstract()) {
            fail(node, "The class " + inQuotes(cls->getQualifiedName()) + " is abstract.");
        }
        auto const id = elementIdOf(node, idAttribute, uuidAttribute);
        // The identifier is claimed with an empty element before anything is created, so one
        // insertion both finds duplicates and reserves the place that is filled after instantiate.
        if (id.hasElementId() && !byElementId_.emplace(id.getElementId(), ModelElement()).second) {
            fail(node, "Two elements have the same element identifier.");
        }
        if (id.hasElementId() && isInModel(id.getElementId())) {
            fail(node, "The model already holds an element with the element identifier.");
        }
        // filledBy runs before the element exists and tells the builder which properties the tags
        // below are going to set anyway.
        auto const element = builder_.instantiate(model_, cls, id, filledBy(node, cls.getImpl()));
        // The builder is supplied from outside, so its result is checked: the code below sets
        // properties of cls and needs an element that has them.
        if (!element || !element->getMetaClassImpl().conformsTo(cls.getImpl())) {
            fail(node,
                 "The model builder made no element of " + inQuotes(cls->getQualifiedName()) + ".");
        }
        if (id.hasElementId()) {
            byElementId_[id.getElementId()] = element;
        }
        std::vector<meta::PropertyImpl const*> done;
        for (auto child : node.children()) {
            if (child.type() != pugi::node_element) {
                fail(child, "An element holds only property tags, not text.");
            }
            std::string_view const tag = child.name();
            if (tag != format::attributeTag && tag != format::containsTag &&
                tag != format::refersTag) {
                fail(child, "An element holds only property tags, not <" + std::string(tag) + ">.");
            }
            auto const property = propertyOf(child, cls.getImpl());
            // Properties are compared by identity and across all three tags, so an <attribute> and
            // a <contains> for the same property also count as a repetition.
            if (std::find(done.begin(), done.end(), property.get()) != done.end()) {
                fail(child, "The property " + inQuotes(property->getName()) + " appears twice.");
            }
            done.push_back(property.get());
            if (tag == format::attributeTag) {
                readValues(child, element, property);
            } else if (tag == format::containsTag) {
                readChildren(child, element, property, depth);
            } else {
                readReferences(child, element, property);
            }
        }
        return element;
    }

    void readValues(pugi::xml_node node, ModelElement const& element,
                    meta::Property const& property) {
        auto const& type = property->getType();
        if (!format::isValueType(type)) {
            fail(node, "The property " + inQuotes(property->getName()) + " does not hold values.");
        }
        // fail does not return, so neither does this lambda; the code after each call relies on
        // that when it dereferences the parsed value.
        auto const invalid = [&](pugi::xml_node at) {
            fail(at, "A value of " + inQuotes(property->getName()) + " is not a valid " +
                         inQuotes(type->getQualifiedName()) + ".");
        };
        if (!property->isMany()) {
            auto const attribute =
                attributesOf(node, {format::nameAttribute, format::valueAttribute})[1];
            expectNoChildren(node);
            // No value attribute means unset. An attribute that is present but empty is a text
            // like any other and goes to parseValue.
            if (!attribute) {
                builder_.setValue(element, property, builder_.createEmptyOptionalValue(type));
                return;
            }
            auto value = format::parseValue(type, attribute.value());
            if (!value) {
                invalid(node);
            }
            builder_.setValue(element, property, *value);
            return;
        }
        // Many-valued properties keep their texts in items, so a value attribute on the tag itself
        // is an error here.
        attributesOf(node, {format::nameAttribute});
        std::vector<std::string_view> texts;
        for (auto item : node.children()) {
            expectTag(item, format::itemTag);
            auto const attribute = attributesOf(item, {format::valueAttribute})[0];
            expectNoChildren(item);
            // Each item is parsed once for the check alone, so the message can name the line of
            // the bad one; parseSequence could say no more than that some item is wrong.
            if (!attribute || !format::parseValue(type, attribute.value())) {
                invalid(item);
            }
            // The views point into the parsed buffer, which outlives this call, so no text is
            // copied.
            texts.emplace_back(attribute.value());
        }
        auto values = format::parseSequence(type, texts);
        if (!values) {
            invalid(node);
        }
        builder_.setValue(element, property, *values);
    }

    // The composite flag keeps the two tags apart: <contains> takes composite properties and
    // <refers> the others. Enumerations are excluded by name because they may count as classes
    // too.
    void expectElementType(pugi::xml_node node, meta::Property const& property,
                           bool composite) const {
        auto const* type = property->getType().get();
        if (type == nullptr || !type->isClass() || type->isEnum() ||
            property->isComposite() != composite) {
            fail(node,
                 "The property " + inQuotes(property->getName()) +
                     (composite ? " does not contain elements." : " does not refer to elements."));
        }
    }

    void readChildren(pugi::xml_node node, ModelElement const& element,
                      meta::Property const& property, std::size_t depth) {
        expectElementType(node, property, true);
        attributesOf(node, {format::nameAttribute});
        // Every tag is checked before any child is read.
        for (auto child : node.children()) {
            // After this loop the children are known to be elements, so first_child and
            // next_sibling below cannot meet text.
            expectTag(child, format::elementTag);
        }
        if (!property->isMany()) {
            if (auto const second = node.first_child().next_sibling()) {
                fail(second, "The property " + inQuotes(property->getName()) +
                                 " holds one element at most.");
            }
            if (!node.first_child()) {
                // An empty tag unsets the property, which also removes a child the new element was
                // created with.
                builder_.clearObjectValue(element, property);
                return;
            }
            // The child is read with everything it contains before it is attached to its parent.
            auto const child = readElement(node.first_child(), property->getType(), depth + 1);
            builder_.setObjectValue(element, property, child);
            return;
        }
        // Counting starts behind what the collection already holds: with two entries there, the
        // file's children go to 2, 3 and so on, in file order.
        auto index = element->getReferences(property).size();
        for (auto item : node.children()) {
            auto const child = readElement(item, property->getType(), depth + 1);
            builder_.setObjectValue(element, property, child, index++);
        }
    }

    // Checks the tag and its targets completely but leaves the element unchanged; the property is
    // set later in resolve.
    void readReferences(pugi::xml_node node, ModelElement const& element,
                        meta::Property const& property) {
        expectElementType(node, property, false);
        attributesOf(node, {format::nameAttribute});
        PendingReference pending{element, property, {}};
        for (auto child : node.children()) {
            expectTag(child, format::targetTag);
            auto const [classAttribute, idAttribute, uuidAttribute] = attributesOf(
                child, {format::classAttribute, format::idAttribute, format::uuidAttribute});
            expectNoChildren(child);
            // Tested before the second target is added, so the message points to the one too many.
            if (!property->isMany() && !pending.targets.empty()) {
                fail(child, "The property " + inQuotes(property->getName()) +
                                " refers to one element at most.");
            }
            auto cls = classOf(child, classAttribute, property->getType());
            // One of the two is enough: uuid is looked up among the file's elements and id is
            // passed on to the processor or the builder.
            if (!idAttribute && !uuidAttribute) {
                fail(child, "The reference names no element.");
            }
            pending.targets.push_back({std::move(cls),
                                       elementIdOf(child, idAttribute, uuidAttribute),
                                       child.offset_debug()});
        }
        // Added even without targets, because resolve has to unset a single-valued property for an
        // empty tag.
        references_.push_back(std::move(pending));
    }

    // Finds the element for a target. A registered processor decides alone; otherwise elements of
    // this file come first and the builder is asked next. An empty result means that the processor
    // wants the reference left out, while a failed normal lookup is an error.
    ModelElement find(PendingReference const& pending, Target const& target) {
        ModelElement found;
        // With a processor, neither byElementId_ nor the builder is consulted, even when it finds
        // nothing.
        if (auto const* processor = customizer_.findIdentifierProcessor(target.cls)) {
            found = (*processor)(model_, target.cls, target.id);
            if (!found) {
                return found;
            }
        } else {
            if (target.id.hasElementId()) {
                auto const it = byElementId_.find(target.id.getElementId());
                if (it != byElementId_.end()) {
                    found = it->second;
                }
            }
            if (!found) {
                // Reached for targets with no element identifier, and for those whose identifier
                // is not in this file.
                found = builder_.findReference(model_, target.id);
            }
            if (!found) {
                failAt(target.offset, "The element of " + inQuotes(target.cls->getQualifiedName()) +
                                          " that " + inQuotes(pending.property->getName()) +
                                          " refers to cannot be found.");
            }
        }
        // Checked for every source of the element, a processor included, as the class written in
        // the file does not prove what was found.
        if (!found->getMetaClassImpl().conformsTo(pending.property->getType())) {
            failAt(target.offset,
                   "The element found for " + inQuotes(pending.property->getName()) + " is not a " +
                       inQuotes(pending.property->getType()->getQualifiedName()) + ".");
        }
        return found;
    }

    void resolve(PendingReference const& pending) {
        auto const& property = pending.property;
        if (!property->isMany()) {
            auto const target =
                pending.targets.empty() ? ModelElement() : find(pending, pending.targets.front());
            if (target) {
                builder_.setObjectValue(pending.element, property, target);
            } else {
                // Reached for an empty tag and for a target that a processor left out. The
                // property is not composite, as readReferences has checked, so this destroys no
                // element.
                builder_.clearObjectValue(pending.element, property);
            }
            return;
        }
        auto index = pending.element->getReferences(property).size();
        for (auto const& target : pending.targets) {
            // The index moves on for found elements alone, so a target left out makes no gap: if
            // the second of three is dropped, the others still get neighbouring places.
            if (auto const found = find(pending, target)) {
                builder_.setObjectValue(pending.element, property, found, index++);
            }
        }
    }

    std::u16string const& path_;
    Source const& source_;
    Model const& model_;
    ModelBuilder& builder_;
    ParseCustomizer const& customizer_;
    // Elements of this file by identifier. An entry is empty between the claim in readElement and
    // the creation of its element, and filled before any child is read.
    std::unordered_map<boost::uuids::uuid, ModelElement, boost::hash<boost::uuids::uuid>>
        byElementId_;
    std::vector<PendingReference> references_;
    std::vector<meta::PropertyImpl const*> filled_;  // filledBy's answer, reused
    // Identifiers the model held when the first one was checked; no value means that they have not
    // been collected yet.
    std::optional<std::unordered_set<boost::uuids::uuid, boost::hash<boost::uuids::uuid>>>
        modelIds_;
    // Names as written in the file, already resolved.
    std::map<std::string, std::pair<meta::Class, std::u16string>, std::less<>> classes_;
    // For each class, the names as written and the writable properties they stand for. It is kept
    // per class, as the same name may mean different properties in different classes.
    std::unordered_map<meta::ClassImpl const*, std::vector<std::pair<std::string, meta::Property>>>
        properties_;
};

}  // namespace

XmlParser::XmlParser(std::unique_ptr<ModelBuilder> builder,
                     std::unique_ptr<ParseCustomizer> customizer)
    : builder_(std::move(builder)), customizer_(std::move(customizer)) {
    // Checked once here, so parseFile can dereference both without a test.
    if (!builder_ || !customizer_) {
        detail::raiseInvalidArgument("An XML parser needs a model builder and a customizer.");
    }
}

XmlParser::~XmlParser() = default;

void XmlParser::parseFile(std::u16string const& path, UpdateModelURI update) {
    if (update != UpdateModelURI::No) {
        detail::raiseInvalidArgument("Models have no location to update.");
    }
    // A target model must have been set before this call.
    if (!model_) {
        detail::raiseLogicError("The XML parser has no target model.");
    }
    auto const source = readFile(path);
    // Declared after source and so destroyed before it: the parsed tree points into source's
    // bytes, which must outlive it.
    pugi::xml_document document;
    // The default flags drop comments, processing instructions and blank text. A document type is
    // kept on purpose, as a node that read then refuses; without the extra flag it would be
    // skipped unnoticed.
    auto const result = document.load_buffer_inplace(source.bytes.get(), source.size,
                                                     pugi::parse_default | pugi::parse_doctype,
                                                     pugi::encoding_auto);
    // Malformed XML ends here, before the model has been touched.
    if (!result) {
        throw ReadError("Cannot read the file " + inQuotes(path) + " (line " +
                        source.lineOf(result.offset) + "): " + result.description() + ".");
    }
    Reader(path, source, model_, *builder_, *customizer_).read(document);
}

}  // namespace ormel::io
