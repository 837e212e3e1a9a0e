// Feeds arbitrary bytes to the system's reader of data files, the way a layer reloads its file:
// into a fresh model, inside a transaction, references resolved against another layer. The only
// acceptable failure is ParseError; anything else escaping, and every crash, is a finding.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "ormel/Transaction.hpp"
#include "persistence/XmlParser.hpp"
#include "support/Models.hpp"
#include "target/Processor.hpp"
#include "target/testing/TestingModel.hpp"
#include "varnock/errors/Exception.hpp"
#include "varnock/errors/OperationsMessages.hpp"

namespace {

// The file each input is written to; one per fuzzing process.
int inputFd = -1;
std::u16string inputPath;

// Another layer, which the file's references may name.
struct OtherLayer {
    ormel::Model model = support::newModel();
    target::Processor widget = support::make<target::Processor>(model, u"Widget");
    OtherLayer() { widget->setManufacturer(u"Acme"); }
};

void writeInput(std::uint8_t const* data, std::size_t size) {
    if (::ftruncate(inputFd, 0) != 0 || ::pwrite(inputFd, data, size, 0) != ssize_t(size)) {
        std::perror("fuzz input");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Files may name the testing classes too; this also keeps their library loaded.
    target::testing::getTestingClasses();
    char pattern[] = "/tmp/varnock-xml-fuzz-XXXXXX";
    inputFd = ::mkstemp(pattern);
    if (inputFd < 0) {
        std::perror("fuzz input");
        std::abort();
    }
    ::unlink(pattern);
    // The reader opens a path; this one stays valid as long as the descriptor.
    std::string const path = "/proc/self/fd/" + std::to_string(inputFd);
    inputPath.assign(path.begin(), path.end());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static OtherLayer const other;
    writeInput(data, size);
    auto const model = support::newModel();
    try {
        auto transaction = model->beginTransaction(true);
        varnock::repository::internal::XmlParser(model).parse(
            inputPath, [](ormel::meta::Class const& cls, std::u16string const& id) {
                return other.widget->getMetaClassImpl().conformsTo(cls.getImpl()) &&
                               id == other.widget->getId()
                           ? target::Object(other.widget)
                           : target::Object();
            });
        transaction->commit();
    } catch (varnock::repository::Exception<targetrepository::Operations::ParseError> const&) {
        return 0;
    } catch (std::exception const& e) {
        std::fprintf(stderr, "not a ParseError: %s\n", e.what());
        std::abort();
    } catch (...) {
        std::fprintf(stderr, "not a ParseError: an exception of unknown type\n");
        std::abort();
    }
    return 0;
}
