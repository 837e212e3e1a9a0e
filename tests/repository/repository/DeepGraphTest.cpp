// Graphs far deeper than any real description, as a user file or a script can make them: walking
// them must finish instead of overflowing the stack.

#include <gtest/gtest.h>

#include <string>

#include "Layers.hpp"
#include "bq/i18n/String.hpp"
#include "support/TempFolder.hpp"
#include "support/TextFiles.hpp"
#include "target/Alias.hpp"
#include "target/Processor.hpp"
#include "varnock/repository/FileExportType.hpp"
#include "varnock/repository/IFileExport.hpp"

namespace {

TEST(DeepGraphTest, AChainOfAHundredThousandAliasesIsExported) {
    constexpr int depth = 100000;
    support::MemoryLayers layers;
    auto& repository = layers.repository;
    target::Object below(repository.create(target::Processor::metaClass()));
    below->setName(u"Bottom");
    for (int i = 0; i < depth; ++i) {
        target::Alias alias(repository.create(target::Alias::metaClass()));
        alias->setName(u"Alias " + bq::i18n::to_ustring(std::to_string(i)));
        alias->setFor(below);
        below = alias;
    }

    support::TempFolder folder{"deep-export"};
    auto const job = repository.getFileExport(varnock::repository::FileExportType::Zorbel);
    job->setPath(folder.file("deep.zbl"));
    job->run({below});

    auto const text = support::readText(folder.root / "deep.zbl");
    // The innermost object's block comes first, the root's last.
    auto const bottom = text.find("processor = target.create(\"Processor\");");
    auto const root = text.find("\n    alias = target.create(\"Alias\");");
    ASSERT_NE(bottom, std::string::npos);
    ASSERT_NE(root, std::string::npos);
    EXPECT_LT(bottom, root);
    EXPECT_NE(text.find("\n    alias.For = alias2;\n"), std::string::npos);
    EXPECT_NE(text.find("\n    alias100000.For = processor;\n"), std::string::npos);
}

}  // namespace
