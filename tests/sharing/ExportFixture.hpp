/*
 * Supplies the parts that the export tests share: layers held in memory, short ways to make and
 * link objects, and a run of the code strategy over a list of roots. A test makes objects through
 * the repository, fills them with the reflection helpers, optionally puts some into the
 * installation layer, and then either calls generate for the statements alone or runs a file
 * export on the repository. failureOf turns an expected exception into its message arguments,
 * which can then be compared.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <boost/uuid/nil_generator.hpp>

#include "bq/i18n/String.hpp"
#include "foundation/core/except/Exception.hpp"
#include "ormel/DefaultWorkQueueFactory.hpp"
#include "ormel/Model.hpp"
#include "ormel/ModelConstellation.hpp"
#include "repository/datacontext/ConcurrentDataContext.hpp"
#include "repository/datacontext/MemoryDataContext.hpp"
#include "repository/internal/TargetRepository.hpp"
#include "sharing/SerializeToZORBELCodeStrategy.hpp"
#include "support/MemoryLayers.hpp"
#include "support/TempFolder.hpp"
#include "support/TextFiles.hpp"
#include "target/Alias.hpp"
#include "target/BuildMethod.hpp"
#include "target/LanguageImplementation.hpp"
#include "target/Processor.hpp"
#include "target/testing/TestingModel.hpp"
#include "varnock/model/foundation/TargetObjectTraversal.hpp"

namespace exportfixture {

using varnock::repository::AddOptions;
using varnock::repository::DataSource;
using varnock::repository::datacontext::MemoryDataContext;
using varnock::repository::internal::TargetRepository;
using varnock::repository::internal::sharing::SerializeToZORBELCodeStrategy;
using Concurrent = varnock::repository::datacontext::ConcurrentDataContext<MemoryDataContext>;

// A repository over four in-memory layers; the installation layer is filled through the layer
// itself, as the shipped data is.
using Layers = support::MemoryLayers;

// ---- objects, made in the sandbox as callers make them ----

template <class H>
H make(TargetRepository& repository, std::u16string const& name = {}) {
    // Creation goes through the repository with the class taken from the handle type, so one
    // template serves all the object kinds.
    H result(repository.create(H::metaClass()));
    // An empty name leaves the object unnamed. The Object handle is built only when there is a
    // name, which lets data that is not a target object, such as testing::Detail, be made here
    // too.
    if (!name.empty()) {
        target::Object(result)->setName(name);
    }
    return result;
}

// A processor is identified by manufacturer and name together: Acme and Widget give Acme->Widget.
inline target::Processor processor(TargetRepository& repository, std::u16string const& manufacturer,
                                   std::u16string const& name) {
    auto result = make<target::Processor>(repository, name);
    result->setManufacturer(manufacturer);
    return result;
}

inline ormel::meta::Property propertyOf(ormel::meta::Class const& cls, std::u16string const& name) {
    return cls->getProperty(name);
}

// Sets a single value or reference of any object through the public reflection access.
inline void setValue(target::Data const& object, std::u16string const& property,
                     ormel::Value const& value) {
    // The property is looked up on the object's own class at run time, so a plain Data handle is
    // enough and the caller need not know the concrete type.
    object->set(propertyOf(object->getMetaClass(), property), value,
                ormel::ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS);
}

inline void setReference(target::Data const& object, std::u16string const& property,
                         target::Data const& held) {
    object->setSingle(propertyOf(object->getMetaClass(), property), held);
}

inline void appendReference(target::Data const& object, std::u16string const& property,
                            target::Data const& held) {
    object->getReferences(propertyOf(object->getMetaClass(), property)).add(held);
}

inline std::vector<target::Object> objects(std::initializer_list<target::Object> list) {
    return std::vector<target::Object>(list);
}

// Runs one strategy over the roots, as an export run does.
inline std::shared_ptr<SerializeToZORBELCodeStrategy> generate(
    TargetRepository& repository, std::vector<target::Object> const& roots) {
    // One strategy and one traversal serve all the roots, so objects written for an earlier root
    // are referred to by a later one and variable numbers run on. The strategy is returned so that
    // the caller can ask it for both text and names.
    auto strategy = std::make_shared<SerializeToZORBELCodeStrategy>(&repository, u"    ");
    varnock::model::foundation::TargetObjectTraversal traversal(strategy);
    for (auto const& root : roots) {
        traversal.execute(target::Data(root));
    }
    return strategy;
}

// Lets UTF-16 text be streamed into a test message or compared with the bytes read from a file.
inline std::string narrow(std::u16string const& text) {
    return bq::i18n::to_string(text);
}

using support::readText;
using support::TempFolder;
using support::writeText;

// The arguments of a message exception of the given id, or a failure when run throws something
// else or nothing.
template <class MsgId>
std::vector<resource_core::BaseMsgID::Argument> failureOf(std::function<void()> const& run) {
    // Only the exception type for MsgId is caught; another exception passes through to the test
    // framework, which reports it as a failure.
    try {
        run();
    } catch (foundation::core::except::Exception<MsgId, std::exception> const& failure) {
        return failure.GetBaseMsgIDObj().arguments();
    }
    // Reached only when run returned normally. The failure is not fatal, so the test goes on with
    // an empty argument list.
    ADD_FAILURE() << "expected " << typeid(MsgId).name();
    return {};
}

}  // namespace exportfixture
