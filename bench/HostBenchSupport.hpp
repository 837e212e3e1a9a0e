// Setup shared by the host benches: a repository whose session holds n processors, bound to a
// host object as the host binding would hand it out.
#pragma once

#include <memory>
#include <string>

#include <boost/uuid/nil_generator.hpp>

#include "host/ModuleEntry.hpp"
#include "host/repository/TargetRepositoryWrapper.hpp"
#include "kelvo/BindingRegistry.hpp"
#include "kelvo/bridge/ModelClasses.hpp"
#include "kelvo/driver/HostDriver.hpp"
#include "ormel/DefaultWorkQueueFactory.hpp"
#include "ormel/Model.hpp"
#include "ormel/ModelConstellation.hpp"
#include "repository/datacontext/ConcurrentDataContext.hpp"
#include "repository/datacontext/MemoryDataContext.hpp"
#include "repository/internal/TargetRepository.hpp"
#include "target/ModelClasses.hpp"
#include "target/Processor.hpp"

namespace hostbench {

// A repository whose session holds n processors, and a host object bound to it.
struct Fixture {
    // The wrapper behind host is built from this same pointer, so a native get through it and a
    // get through the host object read the same session.
    std::shared_ptr<varnock::repository::internal::TargetRepository> repository =
        std::make_shared<varnock::repository::internal::TargetRepository>();
    // Members are destroyed in reverse order, so the host object goes before the repository
    // reference above it.
    kelvo::driver::Array host;

    explicit Fixture(long n) {
        using varnock::repository::datacontext::MemoryDataContext;
        using varnock::repository::internal::kx::ITargetRepositoryWrapper;
        using varnock::repository::internal::kx::TargetRepositoryWrapper;
        // A static local is initialised once per process, so a bench that builds one Fixture for
        // each size still installs the classes a single time. The returned true only gives the
        // static something to hold.
        static bool const loaded = [] {
            kelvo::bridge::installModelClasses();
            ZBInitialize_varnock_repository();
            return true;
        }();
        (void)loaded;
        target::getModelClasses();
        auto model = ormel::Model::create(boost::uuids::nil_uuid(), ormel::ModelConstellation{},
                                          ormel::DefaultWorkQueueFactory{});
        auto freezer = std::make_shared<ormel::Model::Freezer>(model.freeze());
        auto session =
            std::make_shared<MemoryDataContext>(MemoryDataContext::FrozenModel{model, freezer});
        // The whole session is filled in one edit, before the repository is given the layer.
        session->edit([&] {
            for (long i = 0; i < n; ++i) {
                auto element =
                    target::Processor::metaClass()->instantiate(model, boost::uuids::nil_uuid());
                element.getImpl().initialize();
                // Decimal digits are ASCII, so widening them one by one gives valid UTF-16: i = 42
                // becomes P42, and n = 1000 gives P0 to P999.
                auto const name = std::to_string(i);
                target::Object(element)->setName(u"P" + std::u16string(name.begin(), name.end()));
            }
        });
        repository->addDataContext(
            varnock::repository::DataSource::Session,
            std::make_shared<
                varnock::repository::datacontext::ConcurrentDataContext<MemoryDataContext>>(
                session));
        // Until the announcement has succeeded the unique_ptr owns the wrapper, so an exception
        // thrown while announcing still frees it.
        std::unique_ptr<kelvo::factory::full::Wrappable> wrapper(
            new TargetRepositoryWrapper(repository));
        host = kelvo::driver::Array(kelvo::factory::basic::BindingRegistry::announce(
            wrapper.get(),
            kelvo::internal::makeInterned(
                kelvo::factory::HandleTraits<ITargetRepositoryWrapper>::className())));
        // Ownership has passed to the host object; without this release the wrapper would be
        // deleted here while host still refers to it.
        wrapper.release();
    }
};

}  // namespace hostbench
