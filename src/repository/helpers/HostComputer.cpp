/*
 * Builds the session layer's description of the host computer inside a model it is given.
 * initializeSessionModel first has createHostProcessor make the processor, its one language
 * implementation and the aliases, then fills in the data type sizes and the behaviour of integer
 * arithmetic. The sizes are fixed numbers, while division rounding and right shift are measured by
 * running the operations. The elements come from createElement, so they belong to that one model
 * and start with their class defaults.
 */
#include "repository/helpers/HostComputer.hpp"

#include <array>

#include <boost/uuid/nil_generator.hpp>

#include "errors/Raise.hpp"
#include "target/Alias.hpp"
#include "target/DataTypes.hpp"
#include "target/LanguageImplementation.hpp"
#include "varnock/errors/DataMessages.hpp"

namespace varnock::repository::internal {

namespace {

// A new element of cls in model, with its class defaults.
ormel::ModelElement createElement(ormel::Model const& model, ormel::meta::Class const& cls) {
    auto const& impl = cls.getImpl();
    if (impl.isAbstract()) {
        raise<varnock::Data::CannotCreateObject>(impl.getQualifiedName());
    }
    ormel::ModelElement element = impl.instantiate(model, boost::uuids::nil_uuid());
    // Runs before the callers' setters, so the values they set replace the defaults and not the
    // other way round.
    element.getImpl().initialize();
    return element;
}

// Read through volatile so that the host's own division and shift run, not the compiler's.
volatile int dividends[] = {-7, -6, -5, 7, 6, 5};
volatile int divisors[] = {4, -4};
volatile int negativeOne = -1;

// Divides 7, 6 and 5 by 4 with differing signs: -7 / 4 is -1.75, which gives -2 when rounded down
// and -1 when cut towards zero. All nine quotients have to fit one pattern; a mixture gives
// Undefined.
target::numerical::IntegerRounding measureIntegerDivisionRounding() {
    std::array<int, 6> negative{};
    std::array<int, 3> positive{};
    for (int i = 0; i < 3; ++i) {
        negative[i] = dividends[i] / divisors[0];
        negative[i + 3] = dividends[i + 3] / divisors[1];
        positive[i] = dividends[i] / divisors[1];
    }
    auto const all = [](auto const& quotients, int value) {
        for (int quotient : quotients) {
            if (quotient != value) {
                return false;
            }
        }
        return true;
    };
    if (negative[0] == -2 && negative[1] == -2) {
        // The positive quotients must be 1 here too, since 1.75 rounded down is 1; a 2 would mean
        // rounding away from zero, which is not Floor.
        return all(negative, -2) && all(positive, 1)
                   ? target::numerical::IntegerRounding::Floor
                   : target::numerical::IntegerRounding::Undefined;
    }
    return all(negative, -1) && all(positive, 1) ? target::numerical::IntegerRounding::Zero
                                                 : target::numerical::IntegerRounding::Undefined;
}

bool measureArithmeticSignedRightShift() {
    int const value = negativeOne;
    // An arithmetic shift keeps the sign bit: -1 stays -1.
    return (value >> 1) == -1;
}

}  // namespace

target::Processor createHostProcessor(ormel::Model model) {
    target::Processor processor(createElement(model, target::Processor::metaClass()));
    processor->setManufacturer(u"Custom Processor");
    processor->setName(u"ZORBEL Host Computer");
    processor->setPlatform(target::compatibility::HardwareImplementationPlatform::Target);
    // Read once manufacturer, name and platform are set; the language implementation below takes
    // it as its name.
    auto const id = processor->getId();

    target::LanguageImplementation implementation(
        createElement(model, target::LanguageImplementation::metaClass()));
    implementation->setName(id);
    implementation->getEnabledParamsMutable().append(u"LargestAtomicInteger");
    implementation->getEnabledParamsMutable().append(u"LargestAtomicFloat");
    processor->getLanguageImplementationsMutable().append(implementation);

    for (auto const* name : {u"ZORBELHost", u"ZORBEL Host", u"Generic->ZORBEL Host Computer"}) {
        addProcessorAlias(model, name, processor);
    }
    return processor;
}

void addProcessorAlias(ormel::Model model, std::u16string const& name,
                       target::Processor processor) {
    target::Alias alias(createElement(model, target::Alias::metaClass()));
    alias->setName(name);
    alias->setFor(processor);
    // The processor lists just the name, while the alias element refers to the processor, so the
    // link is recorded on both sides.
    processor->getAliasListMutable().append(name);
}

void initializeSessionModel(ormel::Model model) {
    // This has already appended the one language implementation, so front() below has an element
    // to return.
    auto const processor = createHostProcessor(model);
    // Reading an element of the view resolves it in place when it is still a proxy.
    auto const implementation = processor->getLanguageImplementations().front();
    auto const types = implementation->getDataTypes();

    types->getChar()->setSize(8);
    types->getShort()->setSize(16);
    types->getInt()->setSize(32);
    types->getLong()->setSize(64);
    // Reads back the 8 set above, so size_t, ptrdiff_t and pointers become 8 * 8 = 64 bits. The
    // word size copies the pointer size and therefore has to be set after it.
    auto const charSize = types->getChar()->getSize();
    types->getSizeT()->setSize(8 * charSize);
    types->getPtrDiffT()->setSize(8 * charSize);
    types->getPointer()->setSize(8 * charSize);
    implementation->setWordSize(types->getPointer()->getSize());
    types->getHalf()->setIsSupported(false);
    types->getHalf()->setSize(16);
    types->getFloat()->setSize(32);
    types->getDouble()->setSize(64);
    types->getLongLong()->setSize(64);
    types->getLongLong()->setIsSupported(true);
    implementation->setAtomicIntegerSize(charSize);
    implementation->setAtomicFloatSize(0);
    implementation->setEndianess(target::Endianess::Little);
    implementation->setIntegerDivisionRounding(measureIntegerDivisionRounding());
    implementation->setArithmeticSignedIntegerRightShift(measureArithmeticSignedRightShift());
}

}  // namespace varnock::repository::internal
