// The configuration choices of the placed widgets: their raw values (which identify stored
// choices, so they never change), what the editor offers, and how stored values read back.
#include <gtest/gtest.h>

#include "VorbelWidgets/Configuration/PickMachineIntent.h"
#include "VorbelWidgets/Configuration/PickStatIntent.h"

namespace vorbel {
namespace {

// Pins three things about the two intents: the raw strings their choices are stored under, the
// parameters an editor is given, and the way a stored string map turns back into an intent. A key
// that is absent from the map takes its default, while a key with an unknown value makes the whole
// read give nullopt. Expected values are compared whole, so a changed label, order or default
// fails here.
TEST(WidgetIntents, NewIntentsHoldTheirDefaults) {
  EXPECT_EQ(PickStatIntent{}, (PickStatIntent{MachineChoice::thisMac, StatChoice::cpuTemp}));
  EXPECT_EQ(PickMachineIntent{}.machine, MachineChoice::thisMac);
  EXPECT_EQ(PickStatIntent::fromConfiguration({}), PickStatIntent{});
  EXPECT_EQ(PickMachineIntent::fromConfiguration({}), PickMachineIntent{});
}

TEST(WidgetIntents, RawValuesReadBackExactly) {
  EXPECT_EQ(fromRawValue<StatChoice>("memoryPressure"), StatChoice::memoryPressure);
  // Matching is exact: neither a different case nor a trailing space finds the nearest choice.
  EXPECT_EQ(fromRawValue<StatChoice>("MemoryPressure"), std::nullopt);
  EXPECT_EQ(fromRawValue<StatChoice>("power "), std::nullopt);
  // The stored string is not the enumerator's name: thisMac is kept as brambel.
  EXPECT_EQ(fromRawValue<MachineChoice>("brambel"), MachineChoice::thisMac);
  EXPECT_EQ(fromRawValue<MachineChoice>("this-mac"), std::nullopt);
}

TEST(WidgetIntents, TheEditorOffersOneMachineAndSixStatsInOrder) {
  const std::vector<IntentParameter> parameters = PickStatIntent::parameters();
  // The count is asserted because the next lines index the vector.
  ASSERT_EQ(parameters.size(), 2u);
  EXPECT_EQ(parameters[0], (IntentParameter{"machine", "Machine", "Machine", "brambel", {{"brambel", "This computer"}}}));
  EXPECT_EQ(parameters[1], (IntentParameter{"stat", "Stat", "Stat", "cpuTemp",
                                            {{"cpuTemp", "CPU temp"},
                                             {"gpuTemp", "GPU temp"},
                                             {"cpuLoad", "CPU load"},
                                             {"gpuLoad", "GPU active"},
                                             {"memoryPressure", "Memory pressure"},
                                             {"power", "Chip power"}}}));
  EXPECT_EQ(PickMachineIntent::parameters(), std::vector<IntentParameter>{parameters[0]});
}

TEST(WidgetIntents, EveryChoiceMapsOntoTheStatAndMachineOfTheSameName) {
  // Two separate enums are compared through their raw strings, and allCases brings in a newly
  // added choice by itself.
  for (StatChoice choice : allCases<StatChoice>()) EXPECT_EQ(rawValue(widgetStat(choice)), rawValue(choice));
  EXPECT_EQ(machineID(MachineChoice::thisMac), MachineID::thisMac());
}

TEST(WidgetIntents, StoredConfigurationsReadBackOrNotAtAll) {
  const PickStatIntent gpu{MachineChoice::thisMac, StatChoice::gpuLoad};
  EXPECT_EQ(PickStatIntent::fromConfiguration(gpu.configuration()), gpu);
  EXPECT_EQ(gpu.configuration(), (WidgetConfiguration{{"machine", "brambel"}, {"stat", "gpuLoad"}}));
  EXPECT_EQ(PickStatIntent::fromConfiguration({{"stat", "power"}}), (PickStatIntent{MachineChoice::thisMac, StatChoice::power}));
  // One unknown value is enough to fail the read; it is not replaced by the default.
  EXPECT_EQ(PickStatIntent::fromConfiguration({{"stat", "fans"}}), std::nullopt);
  EXPECT_EQ(PickStatIntent::fromConfiguration({{"machine", "this-mac"}}), std::nullopt);
  EXPECT_EQ(PickMachineIntent::fromConfiguration({{"machine", "Brambel"}}), std::nullopt);
}

}  // namespace
}  // namespace vorbel
