/*
 * Guards the shared words for stats, menu bar items, panel cells and core types. The different
 * enums lead to common StatName entries, so one stat reads the same wherever it appears, and loops
 * over whole enums catch a member that was added without its texts. Some checks rest on the
 * declaration order of the enums, so moving a member can break them without any change in wording.
 */
#include <gtest/gtest.h>

#include "ZidedezUzar/Snapshot/ChipPart.h"
#include "ZidedezUzar/Snapshot/CoreType.h"
#include "ZidedezUzar/Layouts/FloatingPanelItem.h"
#include "ZidedezUzar/Board/HeatLevel.h"
#include "ZidedezUzar/Snapshot/LabelMode.h"
#include "ZidedezUzar/Layouts/MenuBarItem.h"
#include "ZidedezUzar/Snapshot/OllamaAbsence.h"
#include "ZidedezUzar/Snapshot/StatKind.h"
#include "ZidedezUzar/Snapshot/StatName.h"

namespace vorbel {
namespace {

TEST(StatKindTest, RawValuesNamesAndParts) {
  // The fixed count makes adding or removing a kind a deliberate change here too.
  EXPECT_EQ(allCases<StatKind>().size(), 29u);
  EXPECT_EQ(fromRawValue<StatKind>("gpuLoad"), StatKind::gpuLoad);
  EXPECT_EQ(name(StatKind::gpuLoad), StatName::gpuActive);
  EXPECT_EQ(label(StatKind::gpuLoad), "GPU active");
  EXPECT_EQ(symbolName(StatKind::power), "bolt.square.fill");
  // Raw values are matched exactly, letter case included.
  EXPECT_EQ(fromRawValue<StatKind>("GPULoad"), std::nullopt);
  EXPECT_EQ(fromRawValue<StatKind>(""), std::nullopt);
  EXPECT_EQ(part(StatKind::gpuMemory), ChipPart::gpu);
  EXPECT_EQ(part(StatKind::neuralEngine), ChipPart::neuralEngine);
  EXPECT_EQ(part(StatKind::coreLoads), ChipPart::cpu);
  EXPECT_EQ(part(StatKind::memoryUsed), std::nullopt);
  EXPECT_EQ(part(StatKind::power), std::nullopt);
  for (auto kind : allCases<StatKind>()) {
    // Depends on the declaration order: kinds from memoryPressure on belong to no part of the
    // chip, so a kind tied to the CPU, GPU or neural engine has to be declared before it.
    if (kind >= StatKind::memoryPressure) {
      EXPECT_EQ(part(kind), std::nullopt) << rawValue(kind);
    }
    // The table of raw values is indexed by the enum's integer, so its entries must stand in the
    // same order as the members.
    EXPECT_EQ(rawValue(kind), std::string_view(RawValues<StatKind>::values[static_cast<int>(kind)]));
  }
}

TEST(StatNameTest, EveryVocabularyNameHasAnAboutLine) {
  EXPECT_EQ(StatName::warnings.about(), "A problem worth knowing about, when there is one");
  EXPECT_EQ(StatName::warnings.full(), "Warnings");
  // The spoken form may differ from the full one, here singular against plural.
  EXPECT_EQ(StatName::warnings.spoken(), "Warning");
  EXPECT_EQ(StatName::lowPowerMode.full(), "Low Power Mode");
  for (auto kind : allCases<StatKind>()) EXPECT_FALSE(name(kind).about().empty()) << rawValue(kind);
  for (auto item : allCases<MenuBarItem>()) EXPECT_FALSE(name(item).about().empty()) << rawValue(item);
  for (auto type : allCases<CoreType>()) EXPECT_FALSE(name(type).about().empty());
  // Walks the special cells by number, which takes them to run from 0 without gaps and warnings to
  // be the last. A member declared after it would not be visited.
  for (int cell = 0; cell <= static_cast<int>(FloatingPanelItem::Special::warnings); ++cell) {
    const FloatingPanelItem item(static_cast<FloatingPanelItem::Special>(cell));
    EXPECT_FALSE(item.name().about().empty()) << cell;
  }
}

TEST(StatNameTest, OtherVocabulariesNameTheirMembers) {
  EXPECT_EQ(allCases<MenuBarItem>().size(), 23u);
  EXPECT_EQ(name(MenuBarItem::gpuLoad), StatName::gpuActive);
  EXPECT_EQ(name(MenuBarItem::efficiencyCoreLoad), StatName::efficiencyCores);
  EXPECT_EQ(name(MenuBarItem::tokensPerSecond), StatName::tokensPerSecond);
  EXPECT_EQ(FloatingPanelItem::stat(MenuBarItem::power).name(), StatName::chipPower);
  EXPECT_EQ(FloatingPanelItem(FloatingPanelItem::Special::gpuSplit).name(), StatName::modelOnGPU);
  // Different cells may share one name, so a name does not identify an item.
  EXPECT_EQ(FloatingPanelItem(FloatingPanelItem::Special::runnerSpeed).name(),
            StatName::tokensPerSecond);
  // Two items that both wrap a stat must still differ when the stats differ.
  EXPECT_NE(FloatingPanelItem::stat(MenuBarItem::cpuTemp), FloatingPanelItem::stat(MenuBarItem::gpuTemp));
  EXPECT_EQ(name(CoreType::general), StatName::cores);
  EXPECT_EQ(name(CoreType::superCore), StatName::superCores);
}

TEST(StatVocabularyTest, Words) {
  EXPECT_EQ(memoryWord(HeatLevel::warm), "Tight");
  EXPECT_EQ(memoryWord(HeatLevel::hot), "Critical");
  // The two reasons are distinct values but read the same to the user.
  EXPECT_EQ(word(OllamaAbsence::appNotRunning), word(OllamaAbsence::commandNotRunning));
  EXPECT_EQ(word(OllamaAbsence::off), "Not watching");
  EXPECT_EQ(label(ChipPart::neuralEngine), "Neural Engine");
  EXPECT_EQ(symbolName(ChipPart::gpu), "custom.graphics.card");
  EXPECT_TRUE(showsIcon(LabelMode::both));
  EXPECT_FALSE(showsIcon(LabelMode::text));
  EXPECT_FALSE(showsText(LabelMode::icons));
  // Numbers outside the known levels are refused instead of being cast to the enum.
  EXPECT_EQ(heatLevelFromRawValue(3), std::nullopt);
  // Levels can be compared by severity, which needs calm declared below hot.
  EXPECT_LT(HeatLevel::calm, HeatLevel::hot);
}

}  // namespace
}  // namespace vorbel
