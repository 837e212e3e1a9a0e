/*
 * Feeds numbers that are out of range, not finite or not whole to the repository, through the
 * native interface and through host calls, and checks how they are refused. A DataSource object
 * can be made from an int32 outside its enumeration, so for those the refusal is expected when add
 * or restore uses the value. refusal turns the exception into text, and contents takes a snapshot
 * to compare before and after. Repository objects of the process share their layers: what a host
 * object adds can be looked up through a native one. Accepted values are tested alongside, so a
 * blanket refusal would fail too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "HostSupport.hpp"
#include "support/TextFiles.hpp"
#include "target/LanguageImplementation.hpp"
#include "target/Processor.hpp"
#include "varnock/repository/ITargetRepository.hpp"
#include "varnock/repository/createTargetRepository.hpp"
#include "varnock/utilities/types/Variant.hpp"

namespace {

using namespace host;
using varnock::repository::AddOptions;
using varnock::repository::DataSource;
using varnock::repository::ITargetRepository;
using varnock::utilities::types::Variant;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();

// What raised, with std::invalid_argument told apart from other internal failures.
std::string refusal(std::function<void()> const& action) {
    try {
        action();
    } catch (std::invalid_argument const& e) {
        return std::string("invalid_argument: ") + e.what();
    } catch (...) {
        // A bare throw rethrows the exception being handled, so raised can sort it with its own
        // handlers into a message id or an "internal:" text. It works here because the catch block
        // is still active.
        return raised([] { throw; });
    }
    return "none";
}

// For 7 this gives "invalid_argument: 7 is not a data source.", the whole text refusal returns, so
// both the exception's type and its message are checked.
std::string notADataSource(std::int32_t value) {
    return "invalid_argument: " + std::to_string(value) + " is not a data source.";
}

// The braces make a vector holding one text, which becomes the Variant. create takes property
// names and text values alike in this form.
Variant texts(std::u16string const& value) {
    return std::vector<std::u16string>{value};
}

// The host is set up first, so the root and preferences folders already point into the scratch
// folder when the repository is created.
std::shared_ptr<ITargetRepository> nativeRepository() {
    Host::get();
    return varnock::repository::createTargetRepository(false);
}

// Creates the processor without adding it to a layer, so it does not show in contents until an add
// succeeds.
target::Object nativeProcessor(ITargetRepository& repository, std::u16string const& name) {
    return target::Object(
        repository.create(target::Processor::metaClass(), {texts(u"Name"), texts(name)}));
}

AddOptions quietTo(DataSource source) {
    AddOptions options;
    options.DataSource = source;
    options.SuppressOutput = true;
    return options;
}

// Every object the layers hold, in the order lookups visit them, and the user file's text.
struct Contents {
    std::vector<std::u16string> objects;
    std::string userFile;
    bool operator==(Contents const&) const = default;
};

Contents contents(ITargetRepository const& repository) {
    Contents c;
    // Asking for target::Object takes in the classes derived from it as well. Class name and id
    // are stored together, so objects of different classes with the same id stay distinct, and a
    // change of order counts as a difference.
    for (auto const& object : repository.get(target::Object::metaClass())) {
        c.objects.push_back(object->getMetaClassImpl().getName() + u' ' + object->getId());
    }
    fs::path const user = Host::get().userFile();
    // The marker tells a missing user file from an empty one, so a refused call that still created
    // the file would be noticed.
    c.userFile = fs::exists(user) ? support::readText(user) : "(no file)";
    return c;
}

// A host DataSource object made by its constructor from an int32 value.
Array hostDataSource(std::int32_t value) {
    // The constructor accepts values outside the enumeration, such as 7, which is what lets the
    // tests carry them as far as add and restore.
    return driver::construct(dataSourceClass, {Array(zxCreateInt32Scalar(value)).get()});
}

// A DataSource object whose part is the double given, as no constructor makes one today.
Array dataSourceOverDouble(double value) {
    // Starts from 3, the value of Session, so the object is a proper DataSource in all but the
    // part replaced next.
    Array made = hostDataSource(3);
    omGetArrayElement(made.get(), 0)->setUnderlyingArray(zxCreateDoubleScalar(value));
    return made;
}

TEST(HostileNumbersTest, ADataSourceOutsideTheEnumerationIsRefusedAndChangesNothing) {
    auto const native = nativeRepository();
    // One object in the session and one in the user's layer give a wrongly accepted restore
    // something to drop, which the snapshots would then show.
    native->add({nativeProcessor(*native, u"HostileKeptInSession")}, quietTo(DataSource::Session));
    native->add({nativeProcessor(*native, u"HostileKeptForUser")},
                quietTo(DataSource::UserInstall));
    // Plain and protected: each reaches the layers through its own wrappers.
    std::vector<std::pair<std::string, std::shared_ptr<ITargetRepository>>> const natives = {
        {"native", native},
        {"protected native", varnock::repository::createTargetRepository(true)}};
    // Owns the host repositories for the whole test; the rows below keep bare pointers into these
    // arrays.
    std::vector<std::pair<std::string, Array>> hosts;
    hosts.emplace_back("host", repository());
    hosts.emplace_back("protected host", repository(true));

    struct Row {
        std::string what;
        std::function<void()> call;
        std::int32_t value;
    };
    std::vector<Row> rows;
    // 0 and 5 lie just outside the values 1 to 4 that the next test restores, and the int32 bounds
    // lie farthest out. With two native and two host repositories, each value gives eight rows.
    for (std::int32_t const value : {0, -1, 5, 7, int32Min, int32Max}) {
        std::string const n = " " + std::to_string(value);
        // The cast checks nothing, so the native calls receive the bad number as a DataSource.
        auto const source = static_cast<DataSource>(value);
        for (auto const& [name, repo] : natives) {
            rows.push_back({name + " add" + n,
                            [repo, source] {
                                repo->add({nativeProcessor(*repo, u"HostileNativeAdd")},
                                          quietTo(source));
                            },
                            value});
            rows.push_back(
                {name + " restore" + n, [repo, source] { repo->restore(source); }, value});
        }
        for (auto const& [name, array] : hosts) {
            zxArray_tag* const repo = array.get();
            rows.push_back(
                {name + " add" + n,
                 [repo, value] {
                     Array const options = addOptions();
                     driver::setProperty(options.get(), "DataSource", hostDataSource(value).get());
                     Array const made = driver::call(repo, "create",
                                                     {text(u"Processor").get(), text(u"Name").get(),
                                                      text(u"HostileHostAdd").get()});
                     driver::call(repo, "add", {made.get(), options.get()});
                 },
                 value});
            rows.push_back(
                {name + " restore" + n,
                 [repo, value] { driver::call(repo, "restore", {hostDataSource(value).get()}); },
                 value});
        }
    }
    // Host numbers are doubles; the constructor hands these on as int32 values.
    zxArray_tag* const repo = hosts.front().second.get();
    for (double const number : {7.0, -1.0}) {
        auto const value = static_cast<std::int32_t>(number);
        rows.push_back(
            {"host restore of a DataSource made from the double " + std::to_string(number),
             [repo, number] {
                 // The loop variable hides the helper of the same name, so the helper has to be
                 // called as host::number.
                 Array const source =
                     driver::construct(dataSourceClass, {host::number(number).get()});
                 driver::call(repo, "restore", {source.get()});
             },
             value});
    }

    for (auto const& row : rows) {
        // Taken anew for each row, so a change made by one row is not blamed on the next. The
        // plain native repository is read whichever repository the row calls, as they share their
        // layers.
        Contents const before = contents(*native);
        EXPECT_EQ(refusal(row.call), notADataSource(row.value)) << row.what;
        EXPECT_EQ(contents(*native), before) << row.what;
    }
}

TEST(HostileNumbersTest, EveryDataSourceOfTheEnumerationStillWorks) {
    auto const native = nativeRepository();
    Array const repo = repository();
    for (DataSource const source :
         {DataSource::UserInstall, DataSource::Session, DataSource::TargetRepositoryLegacy}) {
        auto const value = static_cast<std::int32_t>(source);
        // Adds a single digit, so it suits values up to 9: Session, which is 3, gives
        // HostileValidNative3.
        std::u16string const suffix = std::u16string(1, static_cast<char16_t>(u'0' + value));
        native->add({nativeProcessor(*native, u"HostileValidNative" + suffix)}, quietTo(source));
        EXPECT_TRUE(native->get(target::Processor::metaClass(), u"HostileValidNative" + suffix))
            << value;

        Array const options = addOptions();
        driver::setProperty(options.get(), "DataSource", hostDataSource(value).get());
        Array const made = driver::call(repo.get(), "create",
                                        {text(u"Processor").get(), text(u"Name").get(),
                                         text(u"HostileValidHost" + suffix).get()});
        driver::call(repo.get(), "add", {made.get(), options.get()});
        EXPECT_TRUE(native->get(target::Processor::metaClass(), u"HostileValidHost" + suffix))
            << value;
    }
    // Restores 1 to 4, natively and then through the host. That includes the one value to which
    // the loop above added nothing.
    for (std::int32_t value = 1; value <= 4; ++value) {
        EXPECT_EQ(refusal([&] { native->restore(static_cast<DataSource>(value)); }), "none")
            << value;
        EXPECT_EQ(
            refusal([&] { driver::call(repo.get(), "restore", {hostDataSource(value).get()}); }),
            "none")
            << value;
    }
    // 3 is Session's value. This object was found right after its add, so its absence now shows
    // that restoring the session really dropped it.
    EXPECT_FALSE(native->get(target::Processor::metaClass(), u"HostileValidHost3"));
}

// An enumeration object whose part is no int32 value is not one of its class: no such value can
// be converted to the enumeration.
TEST(HostileNumbersTest, AnEnumerationPartThatIsNoInt32IsRefusedUnconverted) {
    Array const repo = repository();
    Array const options = addOptions();
    // 2147483648 and -2147483649 are one step beyond the int32 bounds, and 2.5 is in range but not
    // whole, so range and fraction are tested apart from the values that are not finite.
    for (double const value : {nan, inf, -inf, 1e10, -1e10, 2147483648.0, -2147483649.0, 2.5}) {
        Array const source = dataSourceOverDouble(value);
        EXPECT_EQ(raised([&] { driver::call(repo.get(), "restore", {source.get()}); }),
                  "kelvo:Invoke:InvalidArgument")
            << value;
        EXPECT_EQ(raised([&] { driver::setProperty(options.get(), "DataSource", source.get()); }),
                  "kelvo:Invoke:InvalidArgument")
            << value;
        // addOptions chose Session, so reading 3 shows that the refused set left the old value in
        // place. The same options serve the whole loop, so a value that slipped in would show
        // here.
        EXPECT_EQ(enumerationValue(driver::getProperty(options.get(), "DataSource").get()), 3)
            << value;
    }
    // A plain number is no DataSource object at all.
    for (double const value : {nan, 7.0, 2.0}) {
        // 2.0 would be accepted inside a DataSource object, as shown below, yet as a bare double
        // it is refused like the others.
        EXPECT_EQ(
            raised([&] { driver::setProperty(options.get(), "DataSource", number(value).get()); }),
            "kelvo:Invoke:InvalidArgument")
            << value;
    }
    // A double part is not refused for its type: 2.0 is exactly an int32 value, so the property
    // changes from 3 to 2.
    Array const whole = dataSourceOverDouble(2.0);
    driver::setProperty(options.get(), "DataSource", whole.get());
    EXPECT_EQ(enumerationValue(driver::getProperty(options.get(), "DataSource").get()), 2);
}

// WordSize is an int32 property; a real is never taken for it, whatever its value, and none is
// converted on the way to that refusal.
TEST(HostileNumbersTest, ARealForAnIntegerPropertyIsRefusedWhateverItsValue) {
    auto const native = nativeRepository();
    Array const repo = repository();
    std::string const incompatible = "ormel:messages:CannotCastIncompatibleTypes";
    // 64.0 would convert to an int32 without loss and still has to fail with the same error as
    // NaN.
    for (double const value : {nan, inf, -inf, 1e300, -1e300, 2.5e9, -2.5e9, 64.0, 2.5, -0.0}) {
        EXPECT_EQ(raised([&] {
                      driver::call(repo.get(), "create",
                                   {text(u"LanguageImplementation").get(), text(u"WordSize").get(),
                                    number(value).get()});
                  }),
                  incompatible)
            << "host " << value;
        // The braces make a vector of one double, not a vector of that length.
        EXPECT_EQ(raised([&] {
                      native->create(target::LanguageImplementation::metaClass(),
                                     {texts(u"WordSize"), std::vector<double>{value}});
                  }),
                  incompatible)
            << "native " << value;
    }
    // The same 64 passes as an int32, which shows that the class and property names used above are
    // valid and that the type caused the refusals.
    Array const made = driver::call(repo.get(), "create",
                                    {text(u"LanguageImplementation").get(), text(u"WordSize").get(),
                                     Array(zxCreateInt32Scalar(64)).get()});
    EXPECT_EQ(element<target::LanguageImplementation>(made.get())->getWordSize(), 64);
}

}  // namespace
