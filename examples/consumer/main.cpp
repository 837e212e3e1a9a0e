// Creates a repository over scratch host locations, adds a processor to the user registrations
// and gets it back, after re-reading the file it was saved to. Exits with 0 on success.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include <stdlib.h>

#include "services/ZorbelRoot.hpp"
#include "settings/core/PreferencesDirectory.hpp"
#include "target/Processor.hpp"
#include "varnock/errors/Exception.hpp"
#include "varnock/repository/AddOptions.hpp"
#include "varnock/repository/DataSource.hpp"
#include "varnock/repository/ITargetRepository.hpp"
#include "varnock/repository/createTargetRepository.hpp"

namespace fs = std::filesystem;

int main() {
    // mkdtemp overwrites the six X characters in place, so the pattern needs a writable buffer,
    // and afterwards it holds the name of the folder that was created.
    std::string pattern = (fs::temp_directory_path() / "varnock-consumer_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::cerr << "consumer: no temporary folder\n";
        return EXIT_FAILURE;
    }
    fs::path const scratch = pattern;
    fs::create_directories(scratch / "root");
    // Both locations are set before the repository is created, so that it works in the scratch
    // folder and not on the user's own registrations.
    svSetZorbelRoot((scratch / "root").string());
    settings::core::setPreferencesDirectoryUStr((scratch / "preferences").u16string());

    // Stays a failure unless the check at the end of the try block passes, so an exception also
    // ends in a failing exit code.
    int status = EXIT_FAILURE;
    try {
        auto const repository = varnock::repository::createTargetRepository(false);

        target::Processor cpu(repository->create(target::Processor::metaClass()));
        // Manufacturer and name together form the identifier looked up below, "Acme->Consumer".
        cpu->setManufacturer(u"Acme");
        cpu->setName(u"Consumer");
        varnock::repository::AddOptions options;
        options.DataSource = varnock::repository::DataSource::UserInstall;
        options.SuppressOutput = true;
        repository->add({cpu}, options);

        // Re-reads the layer from its file, so the lookup tests what was saved and not just the
        // object added above.
        repository->restore(varnock::repository::DataSource::UserInstall);
        auto const found = repository->get(target::Processor::metaClass(), u"Acme->Consumer");
        if (found && found->getId() == u"Acme->Consumer" &&
            fs::exists(scratch / "preferences" / "Varnock" / "userregistrations.xml")) {
            std::cout << "consumer: added and got back Acme->Consumer\n";
            status = EXIT_SUCCESS;
        } else {
            std::cerr << "consumer: the added processor did not come back\n";
        }
    } catch (std::exception const& failure) {
        std::cerr << "consumer: " << failure.what() << '\n';
    }
    // Reached after a caught exception too; the repository, local to the try block, is already
    // destroyed by then.
    fs::remove_all(scratch);
    return status;
}
