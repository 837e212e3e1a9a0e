// Host code, played through the host driver: loads the module, creates a repository, creates a
// processor with a language implementation from name-value pairs, adds it to the session, gets
// it back by its name in another letter case, and exports it as a function file whose text is
// printed. The host locations point into a scratch folder, so nothing of the user's is touched.

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bq/i18n/String.hpp"
#include "foundation/core/except/IException.hpp"
#include "host/ModuleEntry.hpp"
#include "kelvo/KvsInterface.hpp"
#include "kelvo/ObjectArrays.hpp"
#include "kelvo/bridge/ModelClasses.hpp"
#include "kelvo/driver/HostDriver.hpp"
#include "services/ZorbelRoot.hpp"
#include "services/io/uout.hpp"
#include "settings/core/PreferencesDirectory.hpp"
#include "zx/Array.hpp"

namespace {

namespace driver = kelvo::driver;
using driver::Array;

void say(std::u16string const& text) {
    services::io::uout.write(text + u"\n");
}

Array text(std::u16string const& value) {
    return Array(zxCreateString_UTF16(value.c_str()));
}

void run(std::filesystem::path const& scratch) {
    svSetZorbelRoot((scratch / "zorbel").string());
    settings::core::setPreferencesDirectoryUStr((scratch / "prefs").u16string());
    kelvo::bridge::installModelClasses();
    ZBInitialize_varnock_repository();

    // repo = targetrepository.create();
    Array const repo = driver::callFunction("targetrepository.create", {});
    // c = repo.create("LanguageImplementation", "Name", "Widget C");
    Array const language = driver::call(
        repo.get(), "create",
        {text(u"LanguageImplementation").get(), text(u"Name").get(), text(u"Widget C").get()});
    // p = repo.create("Processor", "Name", "Widget", "LanguageImplementations", c);
    Array const processor =
        driver::call(repo.get(), "create",
                     {text(u"Processor").get(), text(u"Name").get(), text(u"Widget").get(),
                      text(u"LanguageImplementations").get(), language.get()});
    // repo.add(p);  (the add report goes to the console)
    say(u"Adding the processor to the session:");
    Array const added = driver::call(repo.get(), "add", {processor.get()});
    // found = repo.get("Processor", "WIDGET");
    Array const found =
        driver::call(repo.get(), "get", {text(u"Processor").get(), text(u"WIDGET").get()});
    say(u"\nFound by \"WIDGET\": a " + bq::i18n::to_ustring(zxGetClassName(found.get())) +
        u" object.");

    // job = repo.getFileExport(targetrepository.FileExportType.Zorbel);
    Array const job =
        driver::call(repo.get(), "getFileExport",
                     {driver::enumerator("targetrepository.FileExportType", "Zorbel")});
    std::filesystem::path const file = scratch / "registerWidget.zbl";
    // job.Path = ".../registerWidget.zbl"; job.run(found);
    driver::setProperty(job.get(), "Path", text(file.u16string()).get());
    driver::call(job.get(), "run", {found.get()});
    std::ifstream in(file, std::ios::binary);
    std::string const code((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    say(u"\nThe exported " + file.filename().u16string() + u":\n" + bq::i18n::to_ustring(code));
}

}  // namespace

int main() {
    std::filesystem::path const scratch =
        std::filesystem::temp_directory_path() / "varnock_host_example";
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    int status = EXIT_SUCCESS;
    try {
        run(scratch);
    } catch (foundation::core::except::IException const& error) {
        say(u"failed: " + error.ToUstring());
        status = EXIT_FAILURE;
    } catch (std::exception const& error) {
        say(u"failed: " + bq::i18n::to_ustring(error.what()));
        status = EXIT_FAILURE;
    }
    std::filesystem::remove_all(scratch);
    return status;
}
