/*
 * Implements the dispatcher in three steps that callers run in order: declare groups, dispatch,
 * read the results. Declarations gather in one map from case-folded name to group and spelling, so
 * a single lookup places a pair. dispatch() reads the stored arguments without consuming them and
 * replaces both results together; before its first success the getters return empty results.
 */
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "bq/i18n/String.hpp"
#include "foundation/core/except/AnonymousInternalException.hpp"
#include "ormel/meta/Property.hpp"
#include "varnock/foundation/dispatch/createArgumentDispatch.hpp"

namespace varnock::foundation::dispatch {
namespace {

using utilities::types::PropertyMap;
using utilities::types::Variant;

[[noreturn]] void fail(char const* text) {
    throw ::foundation::core::except::detail::AnonymousInternalException<std::invalid_argument>(
        std::invalid_argument(text));
}

class ArgumentDispatch final : public IArgumentDispatch {
public:
    explicit ArgumentDispatch(std::vector<Variant> arguments) : arguments_(std::move(arguments)) {}

    void addClassArguments(std::string const& group, ormel::meta::Class const& cls,
                           bool /*flag*/) override {
        std::vector<std::u16string> names;
        for (ormel::meta::Property const& property : cls->getAllAttributes()) {
            if (!property->isDerived() && !property->isReadOnly()) {
                names.push_back(property->getName());
            }
        }
        declare(group, names);
    }

    void addNamedArguments(std::string const& group, std::vector<std::u16string> const& names,
                           bool /*flag*/) override {
        declare(group, names);
    }

    void dispatch(bool rejectUnknown) override {
        // Checked before the loop, which reads i and i + 1 in steps of two: with 3 arguments the
        // last name would have no value to read.
        if (arguments_.size() % 2 != 0) {
            fail("Name-value arguments must come in pairs.");
        }
        // The results are built in locals and moved into the members at the end, so a failure
        // midway leaves those of the previous dispatch, and a repeated call starts afresh instead
        // of adding to them.
        std::unordered_map<std::string, PropertyMap> groups;
        std::vector<Variant> remaining;
        for (std::size_t i = 0; i < arguments_.size(); i += 2) {
            auto const* name = std::get_if<std::vector<std::u16string>>(&arguments_[i]);
            if (name == nullptr || name->size() != 1) {
                fail("An argument name must be a single text.");
            }
            // Lookup must fold the name just as declare() does, or differently cased spellings
            // would miss. With "Name" declared, the list "NAME", v1, "name", v2 finds the one
            // declaration twice and leaves "Name" with v2.
            auto const found = declared_.find(bq::i18n::fold_key(name->front()));
            if (found == declared_.end()) {
                if (rejectUnknown) {
                    fail("An argument name matches no property or option of the call.");
                }
                remaining.push_back(arguments_[i]);
                remaining.push_back(arguments_[i + 1]);
                continue;
            }
            groups[found->second.group].insert_or_assign(found->second.name, arguments_[i + 1]);
        }
        groups_ = std::move(groups);
        remaining_ = std::move(remaining);
    }

    PropertyMap getArguments(std::string const& group) const override {
        // A group that was declared but took no pair has no entry here either, so it too reads as
        // empty.
        auto const found = groups_.find(group);
        return found == groups_.end() ? PropertyMap{} : found->second;
    }

    std::vector<Variant> getRemainingArguments() const override { return remaining_; }

private:
    struct Declaration {
        std::string group;
        std::u16string name;
    };

    void declare(std::string const& group, std::vector<std::u16string> const& names) {
        for (std::u16string const& name : names) {
            // try_emplace keeps the first declaration of a name.
            declared_.try_emplace(bq::i18n::fold_key(name), Declaration{group, name});
        }
    }

    std::vector<Variant> arguments_;
    std::unordered_map<std::u16string, Declaration> declared_;
    std::unordered_map<std::string, PropertyMap> groups_;
    std::vector<Variant> remaining_;
};

}  // namespace

std::unique_ptr<IArgumentDispatch> createArgumentDispatch(std::vector<Variant> const& arguments) {
    return std::make_unique<ArgumentDispatch>(arguments);
}

}  // namespace varnock::foundation::dispatch
