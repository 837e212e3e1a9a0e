#pragma once

#include <string>
#include <vector>

#include "repository/any_of_base.hpp"

namespace varnock::repository::internal {

class AddResult;
class RemoveResult;

// A repository's history of add and remove results, in append order. Entries are never removed
// or changed. No lock: a repository appends only under its registry's exclusive lock.
class Log {
public:
    // Everything the log holds: a result that renders itself as one localised line.
    class ILoggable {
    public:
        virtual ~ILoggable() = default;
        virtual std::u16string getMessage() const = 0;
        // Renders both (the other's first) and compares the texts code unit by code unit.
        virtual bool isEqual(ILoggable const& other) const;

    protected:
        ILoggable() = default;
        ILoggable(ILoggable const&) = default;
        ILoggable& operator=(ILoggable const&) = default;
    };

    // Turns the results of one call into a report.
    template <class T>
    class IFormatter {
    public:
        virtual ~IFormatter() = default;
        virtual std::u16string format(std::vector<T> const& results) = 0;
    };

    using Entry = utilities::any_of_base<ILoggable>;

    // One entry per result, in order; each entry owns a copy of the result's holder.
    void add(std::vector<utilities::any_of_base<AddResult>> const& results);
    // One entry per result, in order; each entry owns a copy of the result.
    void add(std::vector<RemoveResult> const& results);

    std::vector<Entry> const& getEntries() const { return entries; }

    // Writes every entry's message to the host console, one after the other, in one write.
    void print() const;

private:
    std::vector<Entry> entries;
};

bool operator==(Log::ILoggable const& a, Log::ILoggable const& b);
bool operator!=(Log::ILoggable const& a, Log::ILoggable const& b);

}  // namespace varnock::repository::internal
