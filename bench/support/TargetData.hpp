#pragma once

// The generated data of the benchmarks: a layer of n target objects as an installation ships them.
// They are processors, each with a manufacturer and its own language implementation (with the
// data types its initialiser makes); every tenth processor has a board referring to it and the
// nine after it, and an alias.

#include <string>
#include <vector>

#include <boost/uuid/nil_generator.hpp>

#include "ormel/Model.hpp"
#include "target/Alias.hpp"
#include "target/Board.hpp"
#include "target/LanguageImplementation.hpp"
#include "target/Processor.hpp"

namespace bench {

inline std::u16string numbered(char16_t const* prefix, long i) {
    auto const digits = std::to_string(i);
    return prefix + std::u16string(digits.begin(), digits.end());
}

inline std::u16string manufacturerOf(long i) {
    return numbered(u"Maker", i % 97);
}

// The identifiers the data holds.
inline std::u16string processorId(long i) {
    return manufacturerOf(i) + u"->" + numbered(u"CPU ", i);
}
inline std::u16string aliasId(long i) {
    return numbered(u"Alias ", i);
}

inline target::Object makeObject(ormel::Model const& model, ormel::meta::Class const& cls,
                                 std::u16string const& name) {
    auto element = cls->instantiate(model, boost::uuids::nil_uuid());
    element->initialize();
    target::Object object(element);
    object->setName(name);
    return object;
}

// A processor i with its language implementation, in model.
inline target::Processor makeProcessor(ormel::Model const& model, long i) {
    target::Processor processor(
        makeObject(model, target::Processor::metaClass(), numbered(u"CPU ", i)));
    processor->setManufacturer(manufacturerOf(i));
    processor->getLanguageImplementationsMutable().append(target::LanguageImplementation(
        makeObject(model, target::LanguageImplementation::metaClass(), numbered(u"C for ", i))));
    return processor;
}

// The number of processors among n target objects: 2.2 objects per processor.
inline long processorsAmong(long n) {
    return n * 10 / 22;
}

// n target objects, created straight into model (no lookups).
inline std::vector<target::Object> fillInstallation(ormel::Model const& model, long objects) {
    long const n = processorsAmong(objects);
    std::vector<target::Object> roots;
    std::vector<target::Processor> processors;
    processors.reserve(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) {
        processors.push_back(makeProcessor(model, i));
        roots.push_back(processors.back());
    }
    for (long i = 0; i < n; i += 10) {
        target::Board board(makeObject(model, target::Board::metaClass(), numbered(u"Board ", i)));
        for (long j = i; j < i + 10 && j < n; ++j) {
            board->getProcessorsMutable().append(processors[static_cast<std::size_t>(j)]);
        }
        board->setMainProcessor(processors[static_cast<std::size_t>(i)]);
        roots.push_back(board);
        target::Alias alias(makeObject(model, target::Alias::metaClass(), aliasId(i)));
        alias->setFor(processors[static_cast<std::size_t>(i)]);
        roots.push_back(alias);
    }
    return roots;
}

}  // namespace bench
