/*
 * Runs a table of bad host calls one by one, boils the outcome of each down to a string and
 * compares it with the text expected. That string starts with the error raised or "none" and often
 * goes on with what the call left or found, so a call that reports the right error but still
 * removes the processor fails too. Calls go through the driver's normal matching, or through raw
 * when the arguments would not fit a signature. withNumbers adds the rows for numeric conversions
 * just before the run. The tables hold lambdas that run inside the test, so building them at
 * start-up makes no host call.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "MachineSupport.hpp"
#include "support/Watchdog.hpp"
#include "target/Processor.hpp"

// Host calls as careless or hostile host code makes them. Each row gets a clear error or the right
// result, and never a sanitizer report.

namespace {

using namespace host;
using namespace std::chrono_literals;

constexpr char const* repositoryClass = "varnock.internal.repository.TargetRepository";

// The null is appended as one more character, so HostileAa with Q gives a text of eleven
// characters. Code that cut the text at the null would see HostileAa and hit the row's real
// processor.
std::u16string withNull(std::u16string const& before, std::u16string const& after) {
    return before + u'\0' + after;
}

// Builds a 1-by-n cell of char rows. The length is passed along with the text, so a null inside it
// does not end the row.
Array cell(std::vector<std::u16string> const& texts) {
    Array made(zxCreateCellMatrix(1, texts.size()));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        zxSetCell(made.get(), i, zxCreateCharMatrix(1, texts[i].size(), texts[i]));
    }
    return made;
}

Array strings(std::vector<std::u16string> const& texts) {
    return Array(zxCreateStringArray(1, texts.size(), texts));
}

// What a row meets: a repository holding a processor of the row's own, and a machine for host
// code.
struct Scene {
    // By the time this body runs, machine and repo have been made by their initializers, in the
    // order they are declared below. The body then adds the row's processor to the session.
    Scene() {
        static int scenes = 0;
        int const n = scenes++;
        // Two letters number the scenes: scene 0 is HostileAa, scene 25 HostileZa and scene 26
        // HostileAb. Ids stay distinct for 676 scenes, so a row does not mistake a processor left
        // by an earlier row for its own.
        id = u"Hostile" + std::u16string(1, static_cast<char16_t>(u'A' + n % 26)) +
             std::u16string(1, static_cast<char16_t>(u'a' + n / 26));
        Array const made = driver::call(
            repo.get(), "create", {text(u"Processor").get(), text(u"Name").get(), text(id).get()});
        Array const options = addOptions();
        driver::call(repo.get(), "add", {made.get(), options.get()});
    }

    // Looks the processor up anew by class name and id, so the answer reflects what the repository
    // holds now and not a host object fetched earlier.
    Array processor() {
        return driver::call(repo.get(), "get", {text(u"Processor").get(), text(id).get()});
    }
    // The error, then whether the row's processor is still there.
    std::string afterwards(std::string const& error) {
        // The call under test has already run as the argument that produced error, so this lookup
        // comes after it.
        return error + ", " + (element<target::Object>(processor().get()) ? "kept" : "removed");
    }
    std::string removeByIds(Array const& classNames, Array const& ids, Array const& options) {
        return raised([&] {
            driver::call(repo.get(), "remove", {classNames.get(), ids.get(), options.get()});
        });
    }
    // The error, then whether get by class name and id found an object.
    std::string found(Array const& className, Array const& objectId) {
        Array result;
        // The assignment sits inside the guarded action, so the error and the result are judged
        // separately: "none, nothing" means that get succeeded and found no object.
        std::string const error = raised([&] {
            result = driver::call(repo.get(), "get", {className.get(), objectId.get()});
        });
        return error + ", " + (element<target::Object>(result.get()) ? "found" : "nothing");
    }

    Machine machine;
    Array repo = repository();
    std::u16string id;
};

// Deletes the host objects in the array and hands the same array back, so a row can pass on an
// array that still exists while its objects do not.
Array deleted(Array object) {
    driver::deleteObjects(object.get());
    return object;
}

// What a call gave: the error it raised, or "none".
std::string outcome(std::function<void()> const& call) {
    return raised(call);
}

std::string count(zxArray_tag const* objects) {
    return std::to_string(zxGetNumberOfElements(objects)) + " found";
}

// Calls the method of the repository class bypassing signature matching, as when a slot typed
// "any" or a wrongly classed object reaches it.
std::string raw(char const* method, std::size_t overload, std::vector<zxArray_tag*> const& slots) {
    // The first slot is the object the method runs on and the arguments follow it, so a row must
    // pass its own self.
    std::vector<kelvo::KvsValue> in;
    for (zxArray_tag* array : slots) {
        in.push_back(driver::slot(array));
    }
    int nlhs = 1;
    // The overload is a position in the list of methods with that name. A position past the end
    // makes at() throw inside the guarded call, which would show up as an "internal:" text in
    // place of the expected error.
    return outcome(
        [&] { driver::callRaw(driver::methods(repositoryClass, method).at(overload), nlhs, in); });
}

struct Row {
    std::string what;
    // What the call gave: the error it raised or "none", then what it left or found.
    std::function<std::string(Scene&)> call;
    std::string expected;
};

// These strings must be defined before the tables, which join them into longer texts at start-up:
// objects of one source file are initialized in order of definition.
std::string const invalidSelf = "kelvo:Invoke:InvalidSelf";
std::string const noSuchClass = "internal: No model class has the name given.";

std::vector<Row> const rows = {
    // Deleted objects.
    {"get on a deleted repository",
     [](Scene&) {
         // Deletes a repository object made just for this row, so the scene's own stays usable.
         Array const gone = deleted(repository());
         return outcome([&] { driver::call(gone.get(), "get", {text(u"Processor").get()}); });
     },
     invalidSelf},
    {"add with deleted options",
     [](Scene& s) {
         Array const made = driver::call(s.repo.get(), "create", {text(u"Processor").get()});
         Array const options = deleted(addOptions());
         return outcome([&] { driver::call(s.repo.get(), "add", {made.get(), options.get()}); });
     },
     invalidSelf},
    {"remove by id with deleted options",
     [](Scene& s) {
         // Class name and id are both right here, so the processor would go if the removal ran
         // before the options were checked. "kept" shows that the refusal comes first.
         return s.afterwards(
             s.removeByIds(cell({u"Processor"}), cell({s.id}), deleted(removeOptions())));
     },
     invalidSelf + ", kept"},
    {"property of deleted options",
     [](Scene&) {
         Array const options = deleted(addOptions());
         // Reading and writing are tried separately, so both ways to the property have to refuse,
         // and the expected text holds the error twice.
         std::string const get =
             outcome([&] { driver::getProperty(options.get(), "SuppressOutput"); });
         return get + ", " + outcome([&] {
                    driver::setProperty(options.get(), "SuppressOutput", logical(true).get());
                });
     },
     invalidSelf + ", " + invalidSelf},
    {"remove of a deleted element",
     [](Scene& s) {
         // Deletes the host object, not the processor behind it. The processor stays in the
         // repository, and afterwards still finds it by id.
         Array const gone = deleted(s.processor());
         Array const options = removeOptions();
         return s.afterwards(outcome([&] {
             driver::call(s.repo.get(), "remove", {gone.get(), options.get()});
         }));
     },
     "internal: Cannot use an empty model element handle., kept"},
    // Objects of other classes, as a slot that takes anything or a raw call hands them over.
    {"add with remove options",
     [](Scene& s) {
         Array const made = driver::call(s.repo.get(), "create", {text(u"Processor").get()});
         Array const options = removeOptions();
         // The options are alive and have a SuppressOutput property just as AddOptions has, so
         // their class is the one thing wrong with the call.
         return raw("add", 1, {s.repo.get(), made.get(), options.get()});
     },
     invalidSelf},
    {"add of a repository",
     [](Scene& s) {
         Array const other = repository();
         Array const options = addOptions();
         return raw("add", 1, {s.repo.get(), other.get(), options.get()});
     },
     "internal: Cannot traverse an empty object."},
    {"get with options as self",
     [](Scene&) {
         Array const options = addOptions();
         // Self is the first slot, so the options stand where the repository belongs, and the
         // class name follows as usual.
         return raw("get", 1, {options.get(), text(u"Processor").get()});
     },
     invalidSelf},
    {"get with options as the predicate",
     [](Scene& s) {
         Array const options = addOptions();
         return outcome([&] {
             driver::call(s.repo.get(), "get", {text(u"Processor").get(), options.get()});
         });
     },
     "targetrepository:QueryAPI:InvalidGetQuery"},
    // A text with a null character names nothing but itself.
    {"remove: id in a cell",
     [](Scene& s) {
         return s.afterwards(
             s.removeByIds(cell({u"Processor"}), cell({withNull(s.id, u"Q")}), removeOptions()));
     },
     "none, kept"},
    {"remove: id in a string array",
     [](Scene& s) {
         return s.afterwards(s.removeByIds(strings({u"Processor"}), strings({withNull(s.id, u"Q")}),
                                           removeOptions()));
     },
     "none, kept"},
    {"remove: ids paired with class names in cells",
     [](Scene& s) {
         // The first id has the null after the real id, the second before it. Neither cutting at
         // the null nor skipping a leading one may reach the processor.
         return s.afterwards(s.removeByIds(cell({u"Processor", u"Processor"}),
                                           cell({withNull(s.id, u"Q"), withNull(u"", s.id)}),
                                           removeOptions()));
     },
     "none, kept"},
    {"remove: class name in a cell",
     [](Scene& s) {
         // Now the id is right and the class name carries the null. An unknown class raises an
         // error, while the unknown ids in the rows above are passed over with "none".
         return s.afterwards(
             s.removeByIds(cell({withNull(u"Processor", u"x")}), cell({s.id}), removeOptions()));
     },
     noSuchClass + ", kept"},
    {"get: class name as a char row",
     [](Scene& s) {
         return outcome([&] {
             driver::call(s.repo.get(), "get", {text(withNull(u"Processor", u"x")).get()});
         });
     },
     noSuchClass},
    {"get: id as a char row",
     [](Scene& s) { return s.found(text(u"Processor"), text(withNull(s.id, u"Q"))); },
     "none, nothing"},
    {"get: id as a string",
     [](Scene& s) { return s.found(strings({u"Processor"}), strings({withNull(s.id, u"Q")})); },
     "none, nothing"},
    {"get: a name-value text",
     [](Scene& s) {
         Array found;
         std::string const error = outcome([&] {
             found = driver::call(
                 s.repo.get(), "get",
                 {text(u"Processor").get(), text(u"Name").get(), text(withNull(s.id, u"Q")).get()});
         });
         // A value that matches no object gives an empty result, not an error.
         return error + ", " + count(found.get());
     },
     "none, 0 found"},
    {"create: class name as a char row",
     [](Scene& s) {
         return outcome([&] {
             driver::call(s.repo.get(), "create", {text(withNull(u"Processor", u"x")).get()});
         });
     },
     noSuchClass},
    // Host code that deletes what its own call runs on.
    {"a predicate deletes its own repository object",
     [](Scene& s) {
         // Counted first, because the call under test deletes the repository object. The number
         // may depend on processors other rows left in the session, so the row compares counts and
         // reports "all".
         std::string const all =
             count(driver::call(s.repo.get(), "get", {text(u"Processor").get()}).get());
         Array const deleting =
             s.machine.function("deleting", 1, 1, [&](RHU::Arguments const&, std::size_t) {
                 // Runs in the middle of get, on the very object get was called on. Returning true
                 // accepts the candidate, so a full count shows that the query ran to its end
                 // after the deletion.
                 driver::deleteObjects(s.repo.get());
                 return outputs(zxCreateLogicalScalar(true));
             });
         Array found;
         std::string const error = outcome([&] {
             found = driver::call(s.repo.get(), "get", {text(u"Processor").get(), deleting.get()});
         });
         // The array is still there but its object is gone, so a new call is refused even though
         // the running one could finish.
         std::string const later =
             outcome([&] { driver::call(s.repo.get(), "get", {text(u"Processor").get()}); });
         return error + ", " + (count(found.get()) == all ? "all" : count(found.get())) +
                ", then " + later;
     },
     "none, all, then " + invalidSelf},
};

// Numbers where the class system takes a logical or an int32: a logical is any number but NaN, an
// int32 saturates at its bounds, and a NaN, which stands for no number, is refused.
struct Number {
    char const* name;
    double value;
    // Expected text of the logical row: the outcome of passing the value as the repository
    // function's flag, then the property as read back, or the error of setting it.
    std::string logical;
    // Expected text of the int32 row: the value or error from the constructor, then the same for
    // the object made from an underlying double.
    std::string int32;
};

double const nan = std::numeric_limits<double>::quiet_NaN();
double const inf = std::numeric_limits<double>::infinity();
std::string const invalidArgument = "kelvo:Invoke:InvalidArgument";

// 7 gives "7, 7" although it is no data source, since making the object does not check the value
// against the enumerators. 0.5 shows the two conversions apart: it is true as a logical and 0 as
// an int32. 2.5e9 lies above 2147483647 and stops there.
std::vector<Number> const numbers = {
    {"NaN", nan, invalidArgument + ", " + invalidArgument,
     invalidArgument + ", " + invalidArgument},
    {"Inf", inf, "none, true", "2147483647, 2147483647"},
    {"-Inf", -inf, "none, true", "-2147483648, -2147483648"},
    {"1e10", 1e10, "none, true", "2147483647, 2147483647"},
    {"2.5e9", 2.5e9, "none, true", "2147483647, 2147483647"},
    {"1e300", 1e300, "none, true", "2147483647, 2147483647"},
    {"-1e300", -1e300, "none, true", "-2147483648, -2147483648"},
    {"-1", -1, "none, true", "-1, -1"},
    {"7", 7, "none, true", "7, 7"},
    {"0.5", 0.5, "none, true", "0, 0"},
    {"0", 0, "none, false", "0, 0"},
};

// The int32 value of an enumeration object made by a call, or the error the call raised.
std::string valueOf(std::function<Array()> const& make) {
    Array made;
    std::string const error = raised([&] { made = make(); });
    return error == "none" ? std::to_string(enumerationValue(made.get())) : error;
}

// Works on a copy of the table, so rows itself stays unchanged. The lambdas hold n by reference,
// which relies on numbers living at namespace scope; a local table would leave them dangling.
std::vector<Row> withNumbers(std::vector<Row> all) {
    for (Number const& n : numbers) {
        // As a logical argument, then as a logical property read back.
        all.push_back(
            {std::string("logical ") + n.name,
             [&n](Scene&) {
                 Array const value = number(n.value);
                 std::string const argument =
                     raised([&] { driver::callFunction(repositoryFunction, {value.get()}); });
                 Array const options = addOptions();
                 std::string set = raised(
                     [&] { driver::setProperty(options.get(), "SuppressOutput", value.get()); });
                 // The property is read back after a successful set; otherwise set keeps the error
                 // text. The value comes back as a logical, so its data is read as bool.
                 if (set == "none") {
                     Array const read = driver::getProperty(options.get(), "SuppressOutput");
                     set = *static_cast<bool const*>(zxGetData(read.get())) ? "true" : "false";
                 }
                 return argument + ", " + set;
             },
             n.logical});
        // As the int32 of an enumeration object: through its constructor, then made from an
        // underlying double.
        all.push_back(
            {std::string("int32 ") + n.name,
             [&n](Scene&) {
                 Array const value = number(n.value);
                 std::string const constructed =
                     valueOf([&] { return driver::construct(dataSourceClass, {value.get()}); });
                 return constructed + ", " + valueOf([&] {
                            return Array(omCreateBuiltinBasedArrayFromUnderlyingArray(
                                kelvo::internal::makeInterned(dataSourceClass), value.get()));
                        });
             },
             n.int32});
    }
    return all;
}

TEST(HostileCallsTest, EachCallGetsAClearErrorOrTheRightResult) {
    // Made outside the loop, so the 120 seconds cover all rows together.
    support::Watchdog const watchdog(120s, "hostile host calls");
    for (Row const& row : withNumbers(rows)) {
        SCOPED_TRACE(row.what);
        // Each row gets a new scene, so one that deletes its repository object or processor does
        // not disturb the next.
        Scene scene;
        EXPECT_EQ(row.call(scene), row.expected);
    }
}

}  // namespace
