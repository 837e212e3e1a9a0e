#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ormel/Value.hpp"
#include "ormel/meta/Property.hpp"
#include "repository/IMultiContextRepository.hpp"
#include "target/Data.hpp"
#include "target/Object.hpp"
#include "varnock/foundation/utils/Uuid.hpp"
#include "varnock/model/foundation/TargetObjectTraversal.hpp"

namespace varnock::repository::internal::sharing {

// Writes host-language statements that recreate the objects a traversal shows it. Each object to
// recreate gets a block: a comment, a target.create call, the values that differ from the class's
// defaults and the links to the objects it holds. Installation objects are never recreated: a
// reference to one becomes a target.get call, and one given as a root a comment line.
//
// One strategy serves one export run; its names and code grow over every root of that run.
class SerializeToZORBELCodeStrategy : public model::foundation::TargetObjectTraversal::Strategy {
public:
    // One object being written.
    struct Frame {
        target::Data object;
        // Empty when the object is written in place through ownerExpression.
        std::u16string variableName;
        // How the holder reaches the object; empty for a root.
        std::u16string ownerExpression;
        // The collection property whose elements this object reported last.
        ormel::meta::Property collectionProperty;
        std::uint32_t nextIndex = 1;
        std::u16string code;
    };

    // The repository answers the installation lookups and must outlive the strategy.
    SerializeToZORBELCodeStrategy(IMultiContextRepository* repository,
                                  std::u16string const& indent);
    ~SerializeToZORBELCodeStrategy() override;

    bool visitTargetObject(target::Data const& object) override;
    bool beginTargetObject(target::Data const& object) override;
    bool endTargetObject(target::Data const& object) override;
    bool foundTargetObjectProperty(ormel::meta::Property const& property,
                                   ormel::Value const& value) override;
    bool foundPrimitiveProperty(ormel::meta::Property const& property,
                                ormel::Value const& value) override;
    bool foundPrimitiveCollectionProperty(ormel::meta::Property const& property,
                                          ormel::Value const& value) override;
    bool foundTargetObjectCollectionElement(ormel::meta::Property const& property,
                                            ormel::Value const& collection,
                                            target::Data const& element,
                                            std::uint64_t index) override;
    bool foundNonTargetObjectCollectionProperty(ormel::meta::Property const& property,
                                                ormel::Value const& value) override;

    // The variable of each object, in the given order; objects without one are left out and an
    // object given twice is listed twice.
    std::vector<std::u16string> getVariableNames(std::vector<target::Object> const& objects) const;
    std::vector<std::u16string> getVariableNames(std::vector<target::Data> const& objects) const;

    // The finished blocks and skip comments, in the order they were written.
    std::u16string const& getCode() const { return code; }

    // The host text of one primitive or enumeration value.
    std::u16string convertValue(ormel::Value const& value) const;

private:
    // Where an object written in place can be reached, and the named object whose block holds it.
    struct Placement {
        std::u16string expression;
        target::Data namedHolder;
    };

    using DataMap =
        std::unordered_map<target::Data, std::u16string, foundation::utils::Uuid::TargetHash>;

    void writeLine(std::u16string& stream, std::u16string const& text) const;
    // The lower-cased simple class name, then counted. "function" becomes "signature"; any other
    // keyword, and a name the file itself uses (char, target, varargin, true, false), gets
    // "object" appended. No name is given twice.
    std::u16string makeVariableName(target::Data const& object);
    bool writeReference(Frame& child);
    void pushFrame(Frame frame);

    std::u16string const& accessExpression(Frame const& frame) const;
    // The frame a statement that names object goes to: the object's own frame while its block is
    // still open (its variable is made there), else the current one.
    Frame& frameAfterCreationOf(target::Data const& object);
    // The open frame with a variable that is nearest the top.
    target::Data nearestNamedObject() const;
    std::u16string listText(ormel::Value const& value) const;
    // Runs test on a fresh instance of the class of the current object.
    bool withDefaultInstance(std::function<bool(target::Data const&)> const& test) const;

    IMultiContextRepository* repository;
    std::u16string indent;
    std::u16string code;
    std::unordered_map<std::u16string, std::size_t> nameCounters;
    std::unordered_set<std::u16string> givenNames;
    DataMap variableNames;
    std::unordered_map<target::Data, Placement, foundation::utils::Uuid::TargetHash> placements;
    std::deque<Frame> frames;
};

}  // namespace varnock::repository::internal::sharing
