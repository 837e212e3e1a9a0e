/*
 * Drives the repository as host code would, through the functions and classes of the
 * targetrepository package, and checks the result in three places: the host objects returned, the
 * text of the user's file and the exported code. One test walks the whole path, and each step
 * builds on the one before, so the order of the calls matters. The processor created at the start
 * serves again at the end, when it is exported after its stored counterpart was removed.
 */
#include <gtest/gtest.h>

#include <string>

#include "HostSupport.hpp"
#include "support/TextFiles.hpp"
#include "target/Processor.hpp"

namespace {

using namespace host;

bool contains(std::string const& text, std::string const& part) {
    return text.find(part) != std::string::npos;
}

// Host code from start to finish: options, create, add to the user layer, get, remove with
// associations, restore and export.
TEST(EndToEndTest, HostCodeKeepsAndExportsAProcessor) {
    Array const repo = driver::callFunction("targetrepository.create", {});
    Array const options = driver::construct("targetrepository.AddOptions");
    // Sends the add to the user's layer, whose file the test then reads.
    driver::setProperty(options.get(), "DataSource",
                        enumerator("targetrepository.DataSource", "UserInstall"));
    driver::setProperty(options.get(), "SuppressOutput", logical(true).get());

    Array const language = driver::call(
        repo.get(), "create",
        {text(u"LanguageImplementation").get(), text(u"Name").get(), text(u"E2E-C").get()});
    Array const cpu =
        driver::call(repo.get(), "create",
                     {text(u"Processor").get(), text(u"Name").get(), text(u"E2E-Cpu").get(),
                      text(u"LanguageImplementations").get(), language.get()});
    Array const added = driver::call(repo.get(), "add", {cpu.get(), options.get()});
    // One object is added but two come back: the language implementation the processor refers to
    // is added with it.
    ASSERT_EQ(zxGetNumberOfElements(added.get()), 2u);

    fs::path const user = Host::get().userFile();
    ASSERT_TRUE(fs::exists(user));
    EXPECT_TRUE(contains(support::readText(user), "E2E-Cpu"));

    Array const stored =
        driver::call(repo.get(), "get", {text(u"Processor").get(), text(u"E2E-Cpu").get()});
    Array const found =
        driver::call(repo.get(), "get", {text(u"Processor").get(), text(u"e2e-cpu").get()});
    ASSERT_TRUE(element<target::Object>(found.get()));
    // The id matches whatever its case, and both gets hand out the same host object for the
    // element.
    EXPECT_EQ(hostObject(found.get()), hostObject(stored.get()));
    // Keeps a native handle on the element from before the restore; its name is still read at the
    // very end, after the restore and the remove.
    auto const processor = element<target::Processor>(found.get());

    // Read back from the file: the objects come again, now as other elements.
    driver::call(repo.get(), "restore", {enumerator("targetrepository.DataSource", "UserInstall")});
    Array const reread =
        driver::call(repo.get(), "get", {text(u"Processor").get(), text(u"E2E-Cpu").get()});
    ASSERT_TRUE(element<target::Object>(reread.get()));
    // The restore rebuilt the layer's elements, so the same id now leads to another host object.
    EXPECT_NE(hostObject(reread.get()), hostObject(stored.get()));

    Array const removeOptions = driver::construct("targetrepository.RemoveOptions");
    // Makes the remove take the language implementation along with the processor; the loop below
    // looks for both.
    driver::setProperty(removeOptions.get(), "IncludeAssociations", logical(true).get());
    driver::setProperty(removeOptions.get(), "SuppressOutput", logical(true).get());
    driver::call(repo.get(), "remove", {reread.get(), removeOptions.get()});
    // Restores before looking, so that the gets answer from restored layers and not just from what
    // the remove left in memory.
    driver::call(repo.get(), "restore", {});
    for (auto const& [cls, id] :
         {std::pair{u"Processor", u"E2E-Cpu"}, std::pair{u"LanguageImplementation", u"E2E-C"}}) {
        Array const gone = driver::call(repo.get(), "get", {text(cls).get(), text(id).get()});
        // A get by id that finds nothing raises no error but returns an array whose element reads
        // as an empty handle.
        EXPECT_FALSE(element<target::Object>(gone.get())) << bq::i18n::to_string(id);
    }
    EXPECT_FALSE(contains(support::readText(user), "E2E-Cpu"));

    Array const job = driver::call(repo.get(), "getFileExport",
                                   {enumerator("targetrepository.FileExportType", "Zorbel")});
    // The file's name becomes the name of the generated function, registerE2E.
    fs::path const file = Host::get().scratch() / "registerE2E.zbl";
    driver::setProperty(job.get(), "Path", text(file.u16string()).get());
    // Exports the processor as first created; the remove above does not affect it, nor its link to
    // the language implementation.
    driver::call(job.get(), "run", {cpu.get()});
    std::string const code = support::readText(file);
    EXPECT_TRUE(contains(code, "function registeredObjects = registerE2E(varargin)"));
    EXPECT_TRUE(contains(code,
                         "languageimplementation = target.create(\"LanguageImplementation\");\n"
                         "    languageimplementation.Name = \"E2E-C\";"));
    EXPECT_TRUE(contains(code,
                         "processor = target.create(\"Processor\");\n"
                         "    processor.Name = \"E2E-Cpu\";"));
    // Index 1 is the first entry, as the generated code counts from one. The checks search the
    // whole text, so they do not compare the order of the pieces.
    EXPECT_TRUE(contains(code, "processor.LanguageImplementations(1) = languageimplementation;"));
    EXPECT_TRUE(contains(code, "registeredObjects = target.add(processor, varargin{:});"));
    EXPECT_EQ(processor->getName(), u"E2E-Cpu");
}

}  // namespace
