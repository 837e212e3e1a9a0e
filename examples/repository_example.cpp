// The repository as a program sees it, through the public interface only, over host locations in
// a scratch folder: adds a processor with a language implementation and an alias to the session,
// finds it by its alias in another letter case, promotes it to the user registrations (saved to
// their file and read back) and removes it again. The add and remove reports go to the console as
// the repository writes them.

#include <stdlib.h>

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bq/i18n/String.hpp"
#include "foundation/core/except/IException.hpp"
#include "services/ZorbelRoot.hpp"
#include "services/io/uout.hpp"
#include "settings/core/PreferencesDirectory.hpp"
#include "target/Alias.hpp"
#include "target/LanguageImplementation.hpp"
#include "target/Processor.hpp"
#include "varnock/repository/AddOptions.hpp"
#include "varnock/repository/DataSource.hpp"
#include "varnock/repository/ITargetRepository.hpp"
#include "varnock/repository/RemoveOptions.hpp"
#include "varnock/repository/createTargetRepository.hpp"

namespace {

namespace fs = std::filesystem;
using varnock::repository::AddOptions;
using varnock::repository::DataSource;
using varnock::repository::ITargetRepository;
using varnock::repository::RemoveOptions;

// A processor with one language implementation, made in the sandbox; equal each time.
target::Processor makeWidget(ITargetRepository& repository) {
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

void run(fs::path const& scratch) {
    // The installation's data and the user's preferences live where the host says.
    fs::create_directories(scratch / "root");
    svSetZorbelRoot((scratch / "root").string());
    settings::core::setPreferencesDirectoryUStr((scratch / "preferences").u16string());
    auto const repository = varnock::repository::createTargetRepository(false);

    say(u"Adding the processor Acme->Widget with its alias MyWidget to the session:");
    target::Alias alias(repository->create(target::Alias::metaClass()));
    alias->setName(u"MyWidget");
    alias->setFor(makeWidget(*repository));
    // The alias reaches the processor and its language implementation: one root adds all three.
    repository->add({alias}, AddOptions{});

    target::Object found = repository->get(target::Processor::metaClass(), u"mywidget");
    say(u"Found by the alias mywidget: " + found->getId() + u".");

    say(u"Adding an equal processor to the user registrations promotes the stored one:");
    AddOptions toUser;
    toUser.DataSource = DataSource::UserInstall;
    repository->add({makeWidget(*repository)}, toUser);

    auto const file = scratch / "preferences" / "Varnock" / "userregistrations.xml";
    repository->restore(DataSource::UserInstall);
    found = repository->get(target::Processor::metaClass(), u"MYWIDGET");
    say(u"Read back from " + file.filename().u16string() + u", the alias leads to " +
        (found ? found->getId() : std::u16string(u"nothing")) + u".");

    say(u"Removing the alias with its associations:");
    std::vector<target::Object> request{repository->get(target::Alias::metaClass(), u"MyWidget")};
    RemoveOptions withAssociations;
    withAssociations.IncludeAssociations = true;
    repository->remove(request, withAssociations);

    bool const gone = !repository->get(target::Processor::metaClass(), u"Acme->Widget");
    say(gone ? u"The repository no longer holds Acme->Widget."
             : u"Acme->Widget is unexpectedly still there.");
    if (!gone) {
        throw std::runtime_error("the removed processor is still there");
    }
}

}  // namespace

int main() {
    std::string pattern = (fs::temp_directory_path() / "varnock-example_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        services::io::uout.write(u"failed: no scratch folder\n");
        return 1;
    }
    fs::path const scratch = pattern;
    int status = 1;
    // Every failure of the library is an IException or a standard exception.
    try {
        run(scratch);
        status = 0;
    } catch (foundation::core::except::IException const& error) {
        services::io::uout.write(u"failed: " + error.ToUstring() + u"\n");
    } catch (std::exception const& error) {
        services::io::uout.write(u"failed: " + bq::i18n::to_ustring(error.what()) + u"\n");
    }
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return status;
}
