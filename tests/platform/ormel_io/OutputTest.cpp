/*
 * Checks how saved output reaches the disk: the target file changes only once the new content is
 * complete, and failures arrive as WriteError. The first two tests go through a full save, the
 * others drive SerializationOutput directly from forFile through write and flush to commit. Folder
 * listings are counted as well as file contents, so that a forgotten temporary file is noticed.
 */
#include <filesystem>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "IoSupport.hpp"

namespace {

using namespace ormel;
using namespace iotest;
namespace fs = std::filesystem;

TEST(SerializationOutput, ReplacesALongerFileWhole) {
    TempFolder dir{"ormel_io"};
    auto const path = dir.file("m.xml");
    // Far longer than a document with one item, so writing over it without cutting it off would
    // leave a tail of x.
    writeBytes(path, std::string(100000, 'x'));
    auto model = newModel();
    make(model, classes().item, u"only");
    io::XmlSerializer serializer;
    configureLikeSystem(serializer.getCustomizer());
    save(model, path, serializer);

    auto const text = readBytes(path);
    EXPECT_LT(text.size(), 5000u);
    EXPECT_EQ(text.find('x' + std::string(20, 'x')), std::string::npos);
    auto readBack = newModel();
    auto parser = makeParser(readBack, std::make_unique<io::ModelBuilder>(), nullptr);
    load(*parser, path);
    EXPECT_EQ(describe(readBack), describe(model));
}

// A model the format cannot express fails the save: an existing file keeps its content and no
// new file is left behind, also when megabytes of the elements before the bad one were already
// written out.
TEST(SerializationOutput, FailedSerializeLeavesTheFileAlone) {
    // With 0 the bad element comes first; with 30000 the names alone, at 46 characters each, make
    // 1.38 million characters before it.
    for (int const before : {0, 30000}) {
        auto model = newModel();
        auto const& c = classes();
        for (int i = 0; i < before; ++i) {
            make(model, c.item, u"an item whose name takes some room in the file");
        }
        // The target is a part, which has no Id, and element identifiers are off in this setup, so
        // there is nothing to write the reference with.
        setRef(make(model, c.item, u"a"), u"PartRef", c.part->instantiate(model, {}));
        io::XmlSerializer serializer;
        configureLikeSystem(serializer.getCustomizer());

        TempFolder dir{"ormel_io"};
        auto const existing = dir.file("existing.xml");
        writeBytes(existing, "previous content");
        EXPECT_THROW(save(model, existing, serializer), io::WriteError);
        EXPECT_EQ(readBytes(existing), "previous content");

        auto const fresh = dir.file("fresh.xml");
        EXPECT_THROW(save(model, fresh, serializer), io::WriteError);
        EXPECT_FALSE(fs::exists(fs::path(fresh)));
        // The one entry is existing.xml; a leftover temporary file would make it two.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.root), fs::directory_iterator()), 1)
            << before << " elements before the bad one";
    }
}

TEST(SerializationOutput, UnwritablePathsThrow) {
    TempFolder dir{"ormel_io"};
    auto const span = log::Span::create("ormel::cpp");
    // A missing parent folder, a folder in place of a file, an empty path and a place where no
    // file can be created. Opening must already throw, before anything is written.
    for (auto const& path : {dir.file("missing/m.xml"), dir.root.u16string(), std::u16string(),
                             std::u16string(u"/proc/ormel-io-no-such-file")}) {
        EXPECT_THROW(io::SerializationOutput::forFile(path, span), io::WriteError)
            << fs::path(path).string();
    }
}

// Only commit puts the new content in place; an output dropped before that, as when the writer
// fails, leaves the file as it was and no temporary file beside it.
TEST(SerializationOutput, OnlyCommitReplacesTheFile) {
    TempFolder dir{"ormel_io"};
    auto const path = dir.file("out.txt");
    writeBytes(path, "a much longer previous content");
    {
        auto output = io::SerializationOutput::forFile(path, log::Span::create("ormel::cpp"));
        output.write("dropped");
        // Even flushed content must stay out of the target until commit.
        output.flush();
    }
    EXPECT_EQ(readBytes(path), "a much longer previous content");
    {
        auto output = io::SerializationOutput::forFile(path, log::Span::create("ormel::cpp"));
        // The emptied output is destroyed after moved, at the end of the same scope, and must
        // leave the committed file alone.
        auto moved = std::move(output);
        moved.write("new ");
        moved.flush();
        moved.write("text");
        moved.commit();
        EXPECT_THROW(moved.write("more"), io::WriteError);
    }
    EXPECT_EQ(readBytes(path), "new text");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.root), fs::directory_iterator()), 1);
}

TEST(SerializationOutput, WriteFailuresSurfaceOnFlush) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    // On Linux this device refuses written data as if the disk were full.
    auto output = io::SerializationOutput::forFile(u"/dev/full", log::Span::create("ormel::cpp"));
    // These 65536 bytes may still sit in a buffer, so write itself is not expected to throw; flush
    // has to report the failure.
    output.write(std::string(1 << 16, 'x'));
    EXPECT_THROW(output.flush(), io::WriteError);
}

}  // namespace
