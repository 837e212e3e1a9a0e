#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "RegistrySupport.hpp"
#include "repository/IMultiContextRepository.hpp"
#include "repository/internal/ConcurrentRepository.hpp"
#include "target/Processor.hpp"
#include "varnock/repository/createTargetRepository.hpp"

namespace registry {

// Tests of one process whose registry loads an installation file with the processors P0 and P1
// and a user file with the processor U1 and the build method "make", which supports all three.
// The tests share that registry: none changes those objects, and each names its own.
class LoadedRegistry : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static bool const written = [] {
            writeDataFiles({u"P0", u"P1"}, {u"U1"});
            return true;
        }();
        (void)written;
    }

    // A new processor outside every layer, in a model that lives as long as the test: an element
    // does not keep its model alive.
    target::Object processor(std::u16string const& name) const {
        return make<target::Processor>(scratch, name);
    }

    // An unprotected repository, as the layer operations see it.
    static std::shared_ptr<varnock::repository::internal::IMultiContextRepository> plain() {
        auto repository =
            std::dynamic_pointer_cast<varnock::repository::internal::IMultiContextRepository>(
                varnock::repository::createTargetRepository(false));
        if (!repository) {
            throw std::logic_error("an unprotected repository is not a multi-context one");
        }
        return repository;
    }

    ormel::Model const scratch = newModel();
};

}  // namespace registry
