/*
 * Exercises the conversion of arguments and results between host arrays and native types: object
 * handles, lists of objects, logical slots, lists of text and text with embedded nulls. Some tests
 * call repository methods by name through driver::call, while others fill the slots themselves or
 * run ArgumentTraits and Marshaler directly, so that a single conversion can be seen alone.
 * Refusals are recognised by message identifier, and for text lists also by the index carried in
 * the message. Objects are given ids that no other test in the file uses, because lookups go by
 * class name and id.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostSupport.hpp"
#include "host/binding/ObjectPolicy.hpp"
#include "kelvo/KvsClass.hpp"
#include "kelvo/factory/Marshaler.hpp"
#include "resource_core/BaseMsgID.hpp"
#include "support/Models.hpp"
#include "target/FPGA.hpp"
#include "target/Processor.hpp"

namespace {

using namespace host;

// A session object of the class named id, made and added by the host.
Array addedObject(zxArray_tag* repo, std::u16string const& cls, std::u16string const& id) {
    // What create returns still has to be handed to add. The caller gets the array that add
    // returned, and the one from create is released here.
    Array const made =
        driver::call(repo, "create", {text(cls).get(), text(u"Name").get(), text(id).get()});
    Array const options = addOptions();
    return driver::call(repo, "add", {made.get(), options.get()});
}

// Both arguments are bad in the first call, so the identifier that comes out shows which one was
// looked at first.
TEST(MarshallingTest, InputsAreReadBeforeSelfIsChecked) {
    Array const repo = repository();
    Array const noRepository(omCreateKELVOEmpty(
        kelvo::internal::makeInterned("varnock.internal.repository.TargetRepository")));
    Array const badList(zxCreateDoubleScalar(1));
    Array const options = removeOptions();
    // Picks one overload of remove by position. The slots passed below have to follow its
    // parameter order: self, class names, ids, options.
    auto const method =
        driver::methods("varnock.internal.repository.TargetRepository", "remove")[1];
    int nlhs = 0;
    auto const call = [&](zxArray_tag* self, zxArray_tag* names) {
        driver::callRaw(method, nlhs,
                        {driver::slot(self), driver::slot(names), driver::slot(nullptr),
                         driver::slot(options.get())});
    };
    // Self is an empty repository array and the names are a double. The complaint is about the
    // names, so they were converted before self was looked at.
    EXPECT_EQ(raised([&] { call(noRepository.get(), badList.get()); }),
              "kelvo:Invoke:MustBeCellArray");
    // With null names the conversion has nothing to refuse, and the empty self is reported
    // instead.
    EXPECT_EQ(raised([&] { call(noRepository.get(), nullptr); }), "kelvo:Invoke:InvalidSelf");
}

TEST(MarshallingTest, ThreeRepositoriesActAsTheFirst) {
    Array const first = repository();
    Array const dead = repository();
    driver::deleteObjects(dead.get());
    // The live repository stands first and the deleted one fills both other places. The get below
    // succeeds, so the dead elements neither raise an error nor take part.
    Array const three = objectArray({first.get(), dead.get(), dead.get()});
    addedObject(first.get(), u"Processor", u"MarshalFirstOfThree");
    Array const found = driver::call(
        three.get(), "get", {text(u"Processor").get(), text(u"MarshalFirstOfThree").get()});
    EXPECT_EQ(element<target::Object>(found.get())->getId(), u"MarshalFirstOfThree");
}

TEST(MarshallingTest, ListsAreAnnouncedUnderEachElementsOwnClass) {
    Array const repo = repository();
    Array const nothing = driver::call(repo.get(), "get", {text(u"Board").get()});
    // An empty result still carries a class, the general target.Object, even though Board was
    // asked for.
    EXPECT_EQ(zxGetClassName(nothing.get()), "target.Object");
    EXPECT_TRUE(zxIsEmpty(nothing.get()));

    auto const model = support::newModel();
    std::vector<target::Object> const objects{support::make<target::Processor>(model, u"Cpu"),
                                              support::make<target::FPGA>(model, u"Fpga")};
    kelvo::KvsValue out;
    kelvo::factory::ArgumentTraits<std::vector<target::Object>>::write(objects, out);
    // The Array takes over the raw pointer that write left in out and releases it at the end of
    // the test.
    Array const list(out.array);
    ASSERT_EQ(zxGetNumberOfElements(list.get()), 2u);
    // Both elements were passed as target::Object. Each is announced under the class of the
    // element it holds, not under the vector's static type.
    EXPECT_EQ(hostObject(list.get(), 0)->getClass()->getName(), std::string("target.Processor"));
    EXPECT_EQ(hostObject(list.get(), 1)->getClass()->getName(), std::string("target.FPGA"));
    EXPECT_NE(zxGetClassName(list.get()), "zorbel.mixin.Heterogeneous");
}

TEST(MarshallingTest, ANewHostObjectHoldsOneReferenceOfItsElement) {
    Host::get();
    auto const model = support::newModel();
    auto const cpu = support::make<target::Processor>(model, u"Counted");
    // Read while cpu is already held, so that the comparisons below count just what the host
    // objects add.
    auto const before = cpu->getReferenceCount();
    kelvo::KvsValue first;
    kelvo::factory::ArgumentTraits<std::vector<target::Object>>::write({target::Object(cpu)},
                                                                       first);
    Array const firstList(first.array);
    // The target::Object built in the call is gone by now, so the one extra reference belongs to
    // the host object.
    EXPECT_EQ(cpu->getReferenceCount(), before + 1);
    kelvo::KvsValue second;
    kelvo::factory::ArgumentTraits<target::Object>::write(target::Object(cpu), second);
    Array const secondList(second.array);
    // Writing the same element again, now as a single value, adds no reference: firstList is still
    // alive and its host object is used again.
    EXPECT_EQ(cpu->getReferenceCount(), before + 1);
    EXPECT_EQ(hostObject(firstList.get()), hostObject(secondList.get()));
}

TEST(MarshallingTest, LogicalSlotsAreTrueWhenNotZero) {
    Array const options = driver::construct(addOptionsClass);
    // The slot takes the raw integer. 2 has its lowest bit clear and -1 is negative, so neither a
    // test of that bit nor a test for values above zero would give 1 for both.
    for (std::int64_t value : {2, 1, -1, 0}) {
        driver::setPropertySlot(options.get(), "AddHiddenAssociations", driver::slot(value));
        EXPECT_EQ(
            zxGetScalarValue(driver::getProperty(options.get(), "AddHiddenAssociations").get()),
            value != 0 ? 1 : 0)
            << value;
    }
}

TEST(MarshallingTest, TextListsPairUpOrFailAtTheCellThatHoldsNoText) {
    Array const repo = repository();
    for (auto const* id : {u"MarshalA", u"MarshalB", u"MarshalC"}) {
        addedObject(repo.get(), u"Processor", id);
    }
    Array const options = removeOptions();
    // Builds a 1-by-n cell from raw pointers, which are stored as they come and not released here.
    auto const cellOf = [](std::vector<zxArray_tag*> const& values) {
        Array cell(zxCreateCellMatrix(1, values.size()));
        for (std::size_t i = 0; i < values.size(); ++i) {
            zxSetCell(cell.get(), i, values[i]);
        }
        return cell;
    };
    // The third cell holds a number, so the failing index is 2, counted from zero.
    Array const names = cellOf({zxCreateString_UTF16(u"Processor"),
                                zxCreateString_UTF16(u"Processor"), zxCreateDoubleScalar(3)});
    // The second cell is a char array of two rows and one column. It holds characters but is not a
    // single row of text, so index 1 is reported.
    Array const twoRows =
        cellOf({zxCreateString_UTF16(u"Processor"), zxCreateCharMatrix(2, 1, u"ab"),
                zxCreateString_UTF16(u"Processor")});
    // Three ids match the three cells of each list above, so a difference in length cannot be what
    // makes those calls fail.
    Array const ids(zxCreateStringArray(1, 3, {u"MarshalA", u"MarshalB", u"MarshalC"}));
    // Joins the identifier with the first message argument, the index of the refused cell, giving
    // for example MustBeString(2). Without an exception the result is "none".
    auto const lastError = [](std::function<void()> const& action) {
        try {
            action();
        } catch (foundation::core::except::IMsgIDException const& e) {
            return e.GetID() + "(" +
                   std::to_string(std::get<long>(e.GetBaseMsgIDObj().arguments()[0])) + ")";
        }
        return std::string("none");
    };
    EXPECT_EQ(lastError([&] {
                  driver::call(repo.get(), "remove", {names.get(), ids.get(), options.get()});
              }),
              "kelvo:Invoke:MustBeString(2)");
    EXPECT_EQ(lastError([&] {
                  driver::call(repo.get(), "remove", {twoRows.get(), ids.get(), options.get()});
              }),
              "kelvo:Invoke:MustBeString(1)");
    // A string array keeps its order: one class name applies to every id.
    Array const one(zxCreateStringArray(1, 1, {u"Processor"}));
    driver::call(repo.get(), "remove", {one.get(), ids.get(), options.get()});
    // A get for an id that was removed still returns an array, whose element is an empty handle
    // and so tests false.
    for (auto const* id : {u"MarshalA", u"MarshalB", u"MarshalC"}) {
        Array const found =
            driver::call(repo.get(), "get", {text(u"Processor").get(), text(id).get()});
        EXPECT_FALSE(element<target::Object>(found.get())) << bq::i18n::to_string(id);
    }
}

TEST(MarshallingTest, TextsReachTheHostCutAtANull) {
    kelvo::KvsValue out;
    // The explicit length 4 keeps the null and the o in the native string. Built from the literal
    // alone, it would already end at tw and prove nothing.
    kelvo::factory::Marshaler<kelvo::factory::StringCollectionPolicy>::ToM(
        {u"one", std::u16string(u"tw\0o", 4)}, out);
    Array const cell(out.array);
    EXPECT_EQ(zxGetDimensions(cell.get()), (std::vector<std::size_t>{2, 1}));
    EXPECT_EQ(chars(zxGetCell(cell.get(), 1)), u"tw");
    // out can be reused because cell already owns the first array. No texts give a 0-by-1 cell,
    // the same column shape as the 2-by-1 result above.
    kelvo::factory::Marshaler<kelvo::factory::StringCollectionPolicy>::ToM({}, out);
    Array const empty(out.array);
    EXPECT_EQ(zxGetDimensions(empty.get()), (std::vector<std::size_t>{0, 1}));
}

}  // namespace
