#pragma once

#include <string>

#include "repository/results/Log.hpp"
#include "target/Object.hpp"
#include "varnock/repository/DataSource.hpp"

namespace varnock::repository::internal {

// The outcome of an add for one object of the caller's graphs. The object is the caller's, as the
// add strategy reached it, not the copy a data context stores.
class AddResult : public Log::ILoggable {
public:
    class Add;
    class Promote;
    class Reference;

    AddResult(target::Object const& object, DataSource source);
    ~AddResult() override = default;

    std::u16string getMessage() const override;
    // The same concrete kind, the same object (identity) and the same source.
    bool isEqual(Log::ILoggable const& other) const override;
    // True for Add and Promote, false for Reference.
    virtual bool isAdded() const = 0;

    target::Object getObject() const { return object; }
    // The data source the add was aimed at.
    DataSource getSource() const { return source; }

private:
    target::Object object;
    DataSource source;
};

// The object was new to the repository and was copied into the layer of the source.
class AddResult::Add : public AddResult {
public:
    using AddResult::AddResult;
    bool isAdded() const override { return true; }
};

// An equal object lived in a layer with a higher data-source number; the repository moves it to
// the source.
class AddResult::Promote : public AddResult {
public:
    Promote(target::Object const& object, DataSource source, target::Object const& previousObject,
            DataSource previousSource);

    bool isAdded() const override { return true; }
    // Also the previous objects equal in value and the previous sources equal.
    bool isEqual(Log::ILoggable const& other) const override;

    // The instance the repository holds.
    target::Object getPreviousObject() const { return previousObject; }
    // The layer that holds it.
    DataSource getPreviousSource() const { return previousSource; }

private:
    target::Object previousObject;
    DataSource previousSource;
};

// An equal object is already present and stays where it is; nothing was copied.
class AddResult::Reference : public AddResult {
public:
    using AddResult::AddResult;
    bool isAdded() const override { return false; }
};

}  // namespace varnock::repository::internal
