/*
 * Turns a traversal into a list of text lines, in the order the calls arrive, that a test can
 * compare with what it expects. The public switches steer the walk through the returned answers
 * and should be set before it starts; lines pile up in one list over several walks unless the test
 * clears it.
 */
#pragma once

#include <set>
#include <string>
#include <vector>

#include "bq/i18n/String.hpp"
#include "target/Object.hpp"
#include "varnock/model/foundation/TargetObjectTraversal.hpp"

namespace varnock::model::foundation::test {

// Records every call as one line; answers `enter` to the calls that could enter an object.
class RecordingStrategy : public TargetObjectTraversal::Strategy {
public:
    std::vector<std::string> calls;
    bool enter = true;
    // Answer to each visit call; independent of enter and refuse.
    bool visit = true;
    // Names of objects not to enter.
    std::set<std::u16string> refuse;

    // Uses the object's name where the data is a target object and the class name otherwise, so
    // two objects without names and of the same class look alike in the record.
    static std::string label(target::Data const& data) {
        if (auto const* object = data.implIf<target::Object::Impl>()) {
            return bq::i18n::to_string(object->getName());
        }
        return bq::i18n::to_string(data.get()->getMetaClassImpl().getName());
    }
    static std::string name(ormel::meta::Property const& property) {
        return bq::i18n::to_string(property->getName());
    }

    bool visitTargetObject(target::Data const& object) override {
        calls.push_back("visit " + label(object));
        return visit;
    }
    // Always lets the walk go on, so refusing an object happens earlier, in the calls that go
    // through answer().
    bool beginTargetObject(target::Data const& object) override {
        calls.push_back("begin " + label(object));
        return true;
    }
    bool endTargetObject(target::Data const& object) override {
        calls.push_back("end " + label(object));
        return true;
    }
    bool foundTargetObjectProperty(ormel::meta::Property const& property,
                                   ormel::Value const& value) override {
        target::Data const held(value.getElement());
        // The line is written before the answer is worked out, so a refused object still appears
        // in the record.
        calls.push_back("object " + name(property) + " " + label(held));
        return answer(held);
    }
    bool foundPrimitiveProperty(ormel::meta::Property const& property,
                                ormel::Value const&) override {
        calls.push_back("primitive " + name(property));
        return false;
    }
    bool foundPrimitiveCollectionProperty(ormel::meta::Property const& property,
                                          ormel::Value const&) override {
        calls.push_back("primitives " + name(property));
        return false;
    }
    bool foundTargetObjectCollectionPublicProperty(ormel::meta::Property const& property,
                                                   ormel::Value const& value) override {
        calls.push_back("collection " + name(property));
        // The base class decides how the walk goes on from here; this override only adds the line.
        return Strategy::foundTargetObjectCollectionPublicProperty(property, value);
    }
    bool foundTargetObjectCollectionElement(ormel::meta::Property const& property,
                                            ormel::Value const&, target::Data const& element,
                                            std::uint64_t index) override {
        // The index is part of the line, so the record shows order as well as membership: "element
        // Items 0 p" for p in first place.
        calls.push_back("element " + name(property) + " " + std::to_string(index) + " " +
                        label(element));
        return answer(element);
    }
    bool foundNonTargetObjectCollectionProperty(ormel::meta::Property const& property,
                                                ormel::Value const&) override {
        calls.push_back("other " + name(property));
        return false;
    }

private:
    // With enter false nothing is entered. With enter true and "h2" in refuse, h2 is turned down
    // and the rest accepted; data that is not a target object has no name to match and depends on
    // enter alone.
    bool answer(target::Data const& data) const {
        auto const* object = data.implIf<target::Object::Impl>();
        return enter && !(object != nullptr && refuse.contains(object->getName()));
    }
};

}  // namespace varnock::model::foundation::test
