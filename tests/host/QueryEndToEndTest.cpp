/*
 * Compares a query built step by step in host code with the same query written natively, over one
 * installation file that the test writes itself. The order matters: the file has to be there
 * before the first repository of the process reads it. The host then joins three "where" queries
 * and asks its repository, while the native side does the same through a repository of its own.
 * Both results must hold the same objects in the same order, and the native one is also checked
 * against a fixed list of names.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QuerySupport.hpp"
#include "repository/datacontext/ConcurrentDataContext.hpp"
#include "repository/datacontext/XmlDataContext.hpp"
#include "repository/internal/DataContextRegistry.hpp"
#include "repository/internal/TargetRepository.hpp"
#include "support/FrozenModels.hpp"
#include "support/Models.hpp"
#include "support/QuietOptions.hpp"
#include "target/Processor.hpp"
#include "varnock/query/ElementQuery.hpp"
#include "varnock/query/Is.hpp"
#include "varnock/query/Query.hpp"
#include "varnock/repository/createTargetRepository.hpp"

namespace {

using namespace host;
using varnock::repository::DataSource;
namespace query = varnock::repository::query;

// The file lies under the host's root directory, which has to exist as a Host before this is
// called.
fs::path installFile() {
    return Host::get().root() / "toolbox/varnock/data/model/data.xml";
}

// Looks the property up on the Processor class, so it suits only objects of that class.
ormel::meta::Property property(std::u16string const& name) {
    return target::Processor::metaClass()->getProperty(name);
}

// Writes the installation file with the layer's own writer, before the process's first
// repository reads it.
void writeInstallation() {
    using varnock::repository::datacontext::ConcurrentDataContext;
    using varnock::repository::datacontext::XmlDataContext;
    fs::create_directories(installFile().parent_path());
    // A repository used for writing alone, gone when the function returns. It is given a single
    // data context, the one the add at the end is directed to.
    varnock::repository::internal::TargetRepository writer;
    writer.addDataContext(DataSource::ZorbelInstall,
                          std::make_shared<ConcurrentDataContext<XmlDataContext>>(
                              varnock::repository::internal::makeXmlDataContext(
                                  support::newFrozenModel(), installFile().u16string())));
    auto const scratch = support::newModel();
    struct Cpu {
        std::u16string name;
        std::u16string vendor;
        bool excluded;
    };
    std::vector<target::Object> processors;
    // Each processor tests one part of the query. A and E match by vendor, B has the vendor but is
    // excluded, C can match by name alone, and D differs from Acme just in its first letter's
    // case.
    for (Cpu const& cpu : {Cpu{u"Query-A", u"Acme", false}, Cpu{u"Query-B", u"Acme", true},
                           Cpu{u"Query-C", u"Other", false}, Cpu{u"Query-D", u"acme", false},
                           Cpu{u"Query-E", u"Acme", false}}) {
        auto const processor = support::make<target::Processor>(scratch, cpu.name);
        processor->setSingle(property(u"Vendor"), cpu.vendor);
        processor->setSingle(property(u"Excluded"), cpu.excluded);
        processors.push_back(processor);
    }
    writer.add(processors, support::quietTo(DataSource::ZorbelInstall));
}

std::vector<std::u16string> names(std::vector<target::Object> const& objects) {
    std::vector<std::u16string> result;
    for (auto const& object : objects) {
        result.push_back(object->getName());
    }
    return result;
}

// The counterpart for a host array: unwraps each element, so both results can be compared as plain
// lists of names.
std::vector<std::u16string> names(zxArray_tag const* found) {
    std::vector<std::u16string> result;
    for (std::size_t i = 0; i < zxGetNumberOfElements(found); ++i) {
        result.push_back(element<target::Object>(found, i)->getName());
    }
    return result;
}

// Host code asks the installation's processors for vendor Acme that are not excluded, or are
// named Query-C; the native query gives the same objects in the same order.
TEST(QueryEndToEndTest, AHostQueryFindsWhatTheNativeQueryFinds) {
    Host::get();
    writeInstallation();
    Array const repo = driver::callFunction("targetrepository.create", {});

    Array const acme = text(u"Acme");
    Array const no = logical(false);
    // The condition from is() is a temporary that is released at the end of this statement, so the
    // query has to keep what it needs of it.
    Array const byVendor = where(u"Vendor", is(acme.get()).get());
    Array const included = where(u"Excluded", is(no.get()).get());
    // Joined first, so the whole reads as vendor and not excluded, or else the name. The native
    // expression below uses parentheses for the same grouping.
    Array const wanted = driver::call(byVendor.get(), "and", {included.get()});
    Array const cName = text(u"Query-C");
    Array const byName = where(u"Name", is(cName.get()).get());
    Array const query = driver::call(wanted.get(), "or", {byName.get()});
    Array const found = driver::call(repo.get(), "get", {text(u"Processor").get(), query.get()});

    using ObjectQuery = query::Query<target::Object>;
    // The condition receives a pointer, so it tests for null before comparing the text.
    auto const vendor = ObjectQuery::Where<std::u16string, std::u16string>(
        u"Vendor", query::PointerCondition<std::u16string>(
                       [](std::u16string* v) { return v != nullptr && *v == u"Acme"; }));
    auto const notExcluded = ObjectQuery::WherePrimitiveSequence<std::u16string, bool>(
        u"Excluded", query::Is<bool>({false}));
    auto const named = ObjectQuery::Where<std::u16string, std::u16string>(
        u"Name", query::PointerCondition<std::u16string>(
                     [](std::u16string* v) { return v != nullptr && *v == u"Query-C"; }));
    query::ElementQuery native((vendor & notExcluded) | named);
    // Plays the part of the class name Processor that the host passes to get.
    native.setQueryClass(target::Processor::metaClass());
    auto const expected = varnock::repository::createTargetRepository(false)->get(native);

    // Query-B falls out because it is excluded, and Query-D because the comparison respects case.
    // Query-C has another vendor and comes in through its name.
    EXPECT_EQ(names(expected), (std::vector<std::u16string>{u"Query-A", u"Query-C", u"Query-E"}));
    EXPECT_EQ(names(found.get()), names(expected));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Goes beyond equal names: at each position the host array must hold an element that
        // equals the native one.
        EXPECT_EQ(element<target::Object>(found.get(), i), expected[i]) << i;
    }
}

}  // namespace
