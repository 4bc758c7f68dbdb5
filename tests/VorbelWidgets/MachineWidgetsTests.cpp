// The plug-in's seven widgets as the gallery lists them, the style each draws by family and
// configuration, and the C table the host reads.
#include <gtest/gtest.h>

#include "VorbelWidgets/MachineWidgets.h"
#include "VorbelWidgets/PluginTable.h"

namespace vorbel {
namespace {

using F = WidgetFamily;
using P = WidgetProviderKind;

TEST(MachineWidgets, SevenWidgetsInOrderWithTheirFamiliesAndProviders) {
  struct Expected {
    std::string kind, name;
    std::vector<F> families;
    P provider;
    std::optional<std::string> intent;
  };
  const std::vector<Expected> expected{
      {"machine", "Machines", {F::systemSmall, F::systemMedium, F::systemLarge}, P::feed, std::nullopt},
      {"rings", "Rings", {F::systemSmall}, P::feed, std::nullopt},
      {"stat", "Pick a stat", {F::systemSmall}, P::stat, "Pick a stat"},
      {"cores", "Cores", {F::systemMedium}, P::machine, "Pick a machine"},
      {"power", "Chip power", {F::systemSmall}, P::machine, "Pick a machine"},
      {"memory", "Memory", {F::systemSmall, F::systemMedium}, P::machine, "Pick a machine"},
      {"heat", "Heat", {F::systemSmall, F::systemMedium}, P::machine, "Pick a machine"},
  };
  const std::vector<MachineWidget>& widgets = machineWidgets();
  ASSERT_EQ(widgets.size(), expected.size());
  for (std::size_t i = 0; i < widgets.size(); ++i) {
    EXPECT_EQ(widgets[i].kind, expected[i].kind);
    EXPECT_EQ(widgets[i].displayName, expected[i].name);
    EXPECT_EQ(widgets[i].families, expected[i].families) << widgets[i].kind;
    EXPECT_EQ(widgets[i].provider, expected[i].provider) << widgets[i].kind;
    EXPECT_EQ(widgets[i].intentTitle, expected[i].intent) << widgets[i].kind;
    EXPECT_FALSE(widgets[i].description.empty());
  }
}

TEST(MachineWidgets, TheStyleFollowsTheFamilyAndTheStatChosen) {
  const MachineInfo& thisMac = MachineInfo::placeholder();
  struct Case {
    std::string kind;
    F family;
    std::optional<WidgetConfiguration> configuration;
    WidgetStyle style;
  };
  const std::vector<Case> cases{
      {"machine", F::systemSmall, std::nullopt, WidgetStyle::small()},
      {"machine", F::systemMedium, std::nullopt, WidgetStyle::medium()},
      {"machine", F::systemLarge, std::nullopt, WidgetStyle::large()},
      {"rings", F::systemLarge, std::nullopt, WidgetStyle::rings()},
      {"stat", F::systemSmall, std::nullopt, WidgetStyle::stat(WidgetStat::cpuTemp, thisMac)},
      {"stat", F::systemSmall, WidgetConfiguration{{"machine", "brambel"}, {"stat", "gpuLoad"}}, WidgetStyle::stat(WidgetStat::gpuLoad, thisMac)},
      {"stat", F::systemSmall, WidgetConfiguration{{"stat", "Fans"}}, WidgetStyle::stat(WidgetStat::cpuTemp, thisMac)},
      {"cores", F::systemSmall, std::nullopt, WidgetStyle::cores(thisMac)},
      {"power", F::systemMedium, std::nullopt, WidgetStyle::power(thisMac)},
      {"memory", F::systemMedium, std::nullopt, WidgetStyle::memory(WidgetStyle::Size::medium, thisMac)},
      {"memory", F::systemSmall, std::nullopt, WidgetStyle::memory(WidgetStyle::Size::small, thisMac)},
      {"heat", F::systemMedium, std::nullopt, WidgetStyle::heat(WidgetStyle::Size::medium, thisMac)},
      {"heat", F::systemLarge, std::nullopt, WidgetStyle::heat(WidgetStyle::Size::small, thisMac)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(machineWidget(c.kind)->style(c.family, c.configuration), c.style) << c.kind << " " << rawValue(c.family);
  }
}

TEST(MachineWidgets, TheCTableListsTheWidgetsWithTheirChoicesAndRawValues) {
  const VorbelWidgetsPlugin& table = widgetsPluginTable();
  EXPECT_EQ(table.abi_version, std::uint32_t(VORBEL_WIDGETS_ABI_VERSION));
  ASSERT_EQ(table.widget_count, 7u);
  const VorbelWidgetDescription& stat = table.widgets[2];
  EXPECT_STREQ(stat.kind, "stat");
  EXPECT_STREQ(stat.provider, "StatProvider");
  ASSERT_EQ(stat.family_count, 1u);
  EXPECT_STREQ(stat.families[0], "systemSmall");
  ASSERT_EQ(stat.parameter_count, 2u);
  EXPECT_STREQ(stat.parameters[0].name, "machine");
  ASSERT_EQ(stat.parameters[0].option_count, 1u);
  EXPECT_STREQ(stat.parameters[0].options[0].raw_value, "brambel");
  EXPECT_STREQ(stat.parameters[0].options[0].display_name, "This computer");
  EXPECT_STREQ(stat.parameters[1].default_value, "cpuTemp");
  EXPECT_STREQ(stat.parameters[1].options[5].raw_value, "power");
  EXPECT_EQ(table.widgets[0].intent_title, nullptr);
  EXPECT_EQ(table.widgets[0].parameter_count, 0u);

  const VorbelWidgetRequest unknown{"clock", "systemSmall", 170, 170, 0, nullptr, nullptr};
  EXPECT_EQ(table.placeholder(&unknown), nullptr);
  EXPECT_EQ(table.timeline(nullptr), nullptr);
}

}  // namespace
}  // namespace vorbel
