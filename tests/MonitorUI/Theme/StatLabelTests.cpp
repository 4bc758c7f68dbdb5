// Stat labels by label mode, the symbol rule, and finding the resource folder.
#include "MonitorUI/Theme/ResourceFolder.h"
#include "MonitorUI/Theme/StatLabel.h"
#include "MonitorUI/Theme/SymbolSource.h"
#include "Platform/ViewKit/Rendering.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vorbel {
namespace {
namespace fs = std::filesystem;

using Text = std::optional<std::string>;

// Checks what a stat label shows and says, which symbol names count as own drawings, and how the
// resource folder is found. The lookup tests share a fixture that makes empty directories under
// the temporary folder and fills them step by step, so the order of steps in a test matters. Other
// tests load real drawings and need the resource folder to be found from the test program.
TEST(StatLabels, ContentFollowsTheLabelMode) {
  struct Case {
    LabelMode mode;
    Text symbol, text;
  };
  for (const Case& c : {Case{LabelMode::text, std::nullopt, "GPU"}, Case{LabelMode::icons, "custom.graphics.card", std::nullopt},
                        Case{LabelMode::both, "custom.graphics.card", "GPU"}}) {
    StatLabel label(ChipPart::gpu, c.mode, 13, 13, Color::white());
    // In icons mode the text is empty but the third field is still "GPU", which is what the leaf
    // below reads.
    EXPECT_EQ(label.content, (StatLabelContent{c.symbol, c.text, "GPU"})) << rawValue(c.mode);
    // Whatever is drawn, the label reads its word.
    auto tree = accessibilityTree(label);
    auto leaves = tree.leaves();
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0]->label, "GPU");
  }
  StatLabel cpuTemp(StatKind::cpuTemp, LabelMode::both, 13, 13, Color::white());
  // Out here label is the free function for a StatKind; the loop's variable of that name is gone.
  EXPECT_EQ(cpuTemp.content.text, label(StatKind::cpuTemp));
  EXPECT_EQ(cpuTemp.content.symbolName, symbolName(StatKind::cpuTemp));
  EXPECT_EQ(StatLabel(ChipPart::neuralEngine, LabelMode::both, 13, 13, Color::white()).content,
            (StatLabelContent{"brain", "Neural Engine", "Neural Engine"}));
}

TEST(Symbols, OnlyTheExactPrefixNamesOurOwnDrawings) {
  EXPECT_TRUE(SymbolSource::isCustom("custom.graphics.card"));
  EXPECT_FALSE(SymbolSource::isCustom("Custom.graphics.card"));
  EXPECT_FALSE(SymbolSource::isCustom("cpu"));
  EXPECT_TRUE(SymbolSource::picture("custom.graphics.card", 13, Color::white()).has_value());
  EXPECT_TRUE(SymbolSource::picture("cpu", 13, Color::white()).has_value());
  // The prefix only decides where to look. A custom name without a drawing gives an empty result.
  EXPECT_FALSE(SymbolSource::picture("custom.no.such.drawing", 13, Color::white()).has_value());
  EXPECT_FALSE(SymbolSource::picture("Custom.graphics.card", 13, Color::white()).has_value());
}

class ResourceFolderLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run at the same time apart. Clearing first removes
    // what an earlier run with the same id may have left.
    root_ = fs::temp_directory_path() / ("vorbel-resources-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    for (const char* dir : {"installed", "build", "program"}) fs::create_directories(root_ / dir);
  }
  void TearDown() override { fs::remove_all(root_); }
  // Makes the resource folder but returns its parent, since candidates name the directory that
  // holds it.
  fs::path holder(const char* dir) {
    fs::create_directories(root_ / dir / kResourceFolderName);
    return root_ / dir;
  }
  fs::path root_;
};

TEST_F(ResourceFolderLookup, TakesTheFirstCandidateThatHoldsTheFolder) {
  // "missing" is not created, so a candidate that doesn't exist has to be skipped without an
  // error.
  std::vector<fs::path> candidates{root_ / "missing", root_ / "installed", root_ / "build", root_ / "program"};
  EXPECT_EQ(findResourceFolder(candidates), std::nullopt);
  // Filled from the back of the list: "program" wins until the earlier "build" holds the folder
  // too.
  holder("program");
  // canonical resolves symbolic links in the temporary path. It throws for a path that doesn't
  // exist, so holder has to run first.
  EXPECT_EQ(findResourceFolder(candidates), fs::canonical(root_ / "program" / kResourceFolderName));
  holder("build");
  EXPECT_EQ(findResourceFolder(candidates), fs::canonical(root_ / "build" / kResourceFolderName));
  // A file of that name is not the folder.
  std::ofstream(root_ / "installed" / kResourceFolderName) << "x";
  EXPECT_EQ(findResourceFolder(candidates), fs::canonical(root_ / "build" / kResourceFolderName));
}

TEST_F(ResourceFolderLookup, CandidatesRunFromTheInstalledShareFolderToTheProgramsOwn) {
  // No folder of the machine that built the program: the build tree mirrors the installed layout.
  EXPECT_EQ(resourceFolderCandidates("/opt/vorbel/bin"),
            (std::vector<fs::path>{"/opt/vorbel/bin/../share/vorbel", "/opt/vorbel/bin"}));
  // This test program runs from the build tree, whose copy is found.
  EXPECT_TRUE(fs::exists(resourceFolder() / "custom.graphics.card.svg"));
}

TEST_F(ResourceFolderLookup, AMissingFolderEndsTheProgramNamingWhereItLooked) {
  // In this style the child process runs the test again from its start, SetUp included, under its
  // own process id. The leading .* in the pattern lets that differing path match.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(resourceFolderOrStop({root_ / "installed", root_ / "program"}), ::testing::ExitedWithCode(1),
              "resource folder Riveriv_AdivideZA is missing; looked in: .*/installed .*/program\\. "
              "The installation is incomplete");
}

}  // namespace
}  // namespace vorbel
