// A repository over three in-memory layers, each behind its own concurrent wrapper: adds a
// processor with a language implementation and an alias to the session, finds it by its alias in
// another letter case, promotes it to the user registrations and removes it again. The add and
// remove reports go to the console as the repository writes them.

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <boost/uuid/nil_generator.hpp>

#include "bq/i18n/String.hpp"
#include "foundation/core/except/IException.hpp"
#include "ormel/Model.hpp"
#include "repository/datacontext/ConcurrentDataContext.hpp"
#include "repository/datacontext/MemoryDataContext.hpp"
#include "repository/internal/TargetRepository.hpp"
#include "services/io/uout.hpp"
#include "target/Alias.hpp"
#include "target/LanguageImplementation.hpp"
#include "target/Processor.hpp"

namespace {

using varnock::repository::AddOptions;
using varnock::repository::DataSource;
using varnock::repository::RemoveOptions;
using varnock::repository::datacontext::ConcurrentDataContext;
using varnock::repository::datacontext::MemoryDataContext;
using varnock::repository::internal::TargetRepository;

std::shared_ptr<ConcurrentDataContext<MemoryDataContext>> makeLayer() {
    auto model = ormel::Model::create(boost::uuids::nil_uuid(), ormel::ModelConstellation{},
                                      ormel::DefaultWorkQueueFactory{});
    auto freezer = std::make_shared<ormel::Model::Freezer>(model.freeze());
    return std::make_shared<ConcurrentDataContext<MemoryDataContext>>(
        std::make_shared<MemoryDataContext>(MemoryDataContext::FrozenModel{model, freezer}));
}

std::u16string layerName(DataSource source) {
    switch (source) {
        case DataSource::ZorbelInstall:
            return u"the installation";
        case DataSource::UserInstall:
            return u"the user registrations";
        case DataSource::Session:
            return u"the session";
        case DataSource::TargetRepositoryLegacy:
            return u"the legacy layer";
    }
    return u"an unknown layer";
}

// A processor with one language implementation, made in the sandbox; equal each time.
target::Processor makeWidget(TargetRepository& repository) {
    target::LanguageImplementation li(
        repository.create(target::LanguageImplementation::metaClass()));
    li->setName(u"Widget C");
    li->setWordSize(32);

    target::Processor cpu(repository.create(target::Processor::metaClass()));
    cpu->setManufacturer(u"Acme");
    cpu->setName(u"Widget");
    cpu->getLanguageImplementationsMutable().append(li);
    return cpu;
}

void say(std::u16string const& text) {
    services::io::uout.write(u"\n" + text + u"\n");
}

void run() {
    TargetRepository repository;
    for (auto source :
         {DataSource::UserInstall, DataSource::Session, DataSource::TargetRepositoryLegacy}) {
        repository.addDataContext(source, makeLayer());
    }

    say(u"Adding the processor Acme->Widget with its alias MyWidget to the session:");
    target::Alias alias(repository.create(target::Alias::metaClass()));
    alias->setName(u"MyWidget");
    alias->setFor(makeWidget(repository));
    // The alias reaches the processor and its language implementation: one root adds all three.
    repository.add({alias}, AddOptions{});

    target::Object found = repository.get(target::Processor::metaClass(), u"mywidget");
    say(u"Found by the alias mywidget: " + found->getId() + u" in " +
        layerName(repository.getDataSource(found)) + u".");

    say(u"Adding an equal processor to the user registrations promotes the stored one:");
    AddOptions toUser;
    toUser.DataSource = DataSource::UserInstall;
    repository.add({makeWidget(repository)}, toUser);

    found = repository.get(target::Processor::metaClass(), u"MYWIDGET");
    say(u"The alias now leads to " + found->getId() + u" in " +
        layerName(repository.getDataSource(found)) + u".");

    say(u"Removing the alias with its associations:");
    std::vector<target::Object> request{repository.get(target::Alias::metaClass(), u"MyWidget")};
    RemoveOptions withAssociations;
    withAssociations.IncludeAssociations = true;
    repository.remove(request, withAssociations);

    bool const gone = !repository.get(target::Processor::metaClass(), u"Acme->Widget");
    say(gone ? u"The repository no longer holds Acme->Widget."
             : u"Acme->Widget is unexpectedly still there.");
}

}  // namespace

int main() {
    // Every failure of the library is an IException or a standard exception.
    try {
        run();
        return 0;
    } catch (foundation::core::except::IException const& error) {
        services::io::uout.write(u"failed: " + error.ToUstring() + u"\n");
    } catch (std::exception const& error) {
        services::io::uout.write(u"failed: " + bq::i18n::to_ustring(error.what()) + u"\n");
    }
    return 1;
}
