#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "../target/TestModel.hpp"
#include "target/FPGA.hpp"
#include "target/Processor.hpp"
#include "varnock/foundation/utils/Uuid.hpp"

namespace varnock::foundation::utils {
namespace {

using target::test::make;
using target::test::newModel;

TEST(Uuid, EqualityIsClassIdentityAndExactIdentifier) {
    ormel::meta::Class const processor = target::Processor::metaClass();
    ormel::meta::Class const fpga = target::FPGA::metaClass();
    struct Row {
        Uuid a;
        Uuid b;
        bool equal;
    };
    Row const rows[] = {
        {Uuid(processor, u"x"), Uuid(processor, u"x"), true},
        {Uuid(processor, u"x"), Uuid(processor, u"X"), false},
        {Uuid(processor, u"x"), Uuid(fpga, u"x"), false},
        {Uuid(processor, u""), Uuid(processor, u""), true},
    };
    for (Row const& row : rows) {
        EXPECT_EQ(row.a == row.b, row.equal);
        // A strict weak order consistent with ==: neither is less exactly when they are equal.
        EXPECT_EQ(!(row.a < row.b) && !(row.b < row.a), row.equal);
    }
}

TEST(Uuid, OrdersByQualifiedClassNameThenIdentifier) {
    ormel::meta::Class const processor = target::Processor::metaClass();  // target.Processor
    ormel::meta::Class const fpga = target::FPGA::metaClass();            // target.FPGA
    std::vector<Uuid> uuids = {Uuid(processor, u"b"), Uuid(fpga, u"z"), Uuid(processor, u"a"),
                               Uuid(fpga, u"a")};
    std::sort(uuids.begin(), uuids.end());
    std::vector<Uuid> const expected = {Uuid(fpga, u"a"), Uuid(fpga, u"z"), Uuid(processor, u"a"),
                                        Uuid(processor, u"b")};
    EXPECT_EQ(uuids, expected);
}

TEST(Uuid, TakesExactClassAndIdentifierByValue) {
    ormel::Model model = newModel();
    auto processor = make<target::Processor>(model, target::Processor::metaClass());
    processor->setManufacturer(u"ACME");
    processor->setName(u"P");
    Uuid const uuid(processor);
    EXPECT_EQ(uuid.getMetaClass(), target::Processor::metaClass());
    EXPECT_EQ(uuid.getId(), u"ACME->P");
    processor->setName(u"renamed");
    EXPECT_EQ(uuid.getId(), u"ACME->P");
}

TEST(Uuid, TargetHashFollowsElementIdentity) {
    ormel::Model model = newModel();
    auto a = make<target::Object>(model, target::Processor::metaClass());
    auto b = make<target::Object>(model, target::Processor::metaClass());
    a->setName(u"same");
    b->setName(u"same");
    Uuid::TargetHash const hash;
    EXPECT_EQ(hash(a), hash(target::Data(a)));
    EXPECT_EQ(hash(target::Object()), 0U);
    std::unordered_set<target::Data, Uuid::TargetHash> set = {target::Data(a), target::Data(b),
                                                              target::Data(a)};
    EXPECT_EQ(set.size(), 2U);  // equal contents, distinct elements
    EXPECT_TRUE(set.contains(target::Data(a)));
}

}  // namespace
}  // namespace varnock::foundation::utils
