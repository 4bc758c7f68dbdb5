// The real plug-in loaded by the host's loader, asked and drawn in this process; a library
// that is no widget plug-in refused.
#include <gtest/gtest.h>

#include "WidgetHost/WidgetPlugin.h"

namespace vorbel {
namespace {

// The library is loaded once, on first use, and shared by the tests. A failed load is remembered
// as null, so a caller must assert the pointer before using it.
std::shared_ptr<WidgetPlugin> loadedPlugin() {
  static const std::shared_ptr<WidgetPlugin> plugin = [] {
    auto loaded = WidgetPlugin::load(VORBEL_WIDGETS_PLUGIN);
    return loaded ? *loaded : nullptr;
  }();
  return plugin;
}

TEST(WidgetPlugin, ListsTheSevenWidgetsWithTheirChoices) {
  const auto plugin = loadedPlugin();
  ASSERT_TRUE(plugin);
  std::vector<std::string> kinds;
  for (const PluginWidget& widget : plugin->widgets()) kinds.push_back(widget.kind);
  // The order counts as well as the names. The checked at() below throws on a short list, which
  // fails the test instead of reading past the end.
  EXPECT_EQ(kinds, (std::vector<std::string>{"machine", "rings", "stat", "cores", "power", "memory", "heat"}));
  const PluginWidget* stat = plugin->widget("stat");
  ASSERT_TRUE(stat);
  EXPECT_EQ(stat->provider, "StatProvider");
  EXPECT_EQ(stat->defaultConfiguration(), (WidgetConfiguration{{"machine", "brambel"}, {"stat", "cpuTemp"}}));
  EXPECT_EQ(stat->parameters.at(1).options.at(3), (IntentOption{"gpuLoad", "GPU active"}));
  EXPECT_TRUE(plugin->widget("heat")->offers(WidgetFamily::systemMedium));
  EXPECT_FALSE(plugin->widget("cores")->offers(WidgetFamily::systemSmall));
}

TEST(WidgetPlugin, AnswersEachCallAndDrawsAtTheFamilySize) {
  const auto plugin = loadedPlugin();
  ASSERT_TRUE(plugin);
  const WidgetPlugin::Request request{"memory", WidgetFamily::systemMedium, {{"machine", "brambel"}}};
  for (PluginCall call : {PluginCall::placeholder, PluginCall::snapshot, PluginCall::timeline}) {
    const auto answer = plugin->ask(call, request);
    ASSERT_TRUE(answer);
    ASSERT_GE(answer->size(), 1u);
    // Only a timeline says when to ask again; a placeholder or snapshot must leave that time
    // empty.
    EXPECT_EQ(answer->refreshAt().has_value(), call == PluginCall::timeline);
    const QImage picture = plugin->render(answer->entry(0), request.family, 2);
    ASSERT_FALSE(picture.isNull());
    // The medium size of 364 by 170 at scale 2. The pixel checked next is the middle of the
    // picture, so a fully transparent drawing fails.
    EXPECT_EQ(picture.size(), QSize(728, 340));
    EXPECT_NE(picture.pixelColor(364, 170).alpha(), 0);
  }
  // A kind the plug-in does not list gets no answer at all, not an empty one.
  EXPECT_FALSE(plugin->ask(PluginCall::timeline, {"clock", WidgetFamily::systemSmall, {}}));
}

TEST(WidgetPlugin, RefusesWhatIsNoWidgetPlugin) {
  EXPECT_FALSE(WidgetPlugin::load("/nonexistent/VorbelWidgets.so"));
  // The C maths library exists and can be opened, so this reaches the check after opening, unlike
  // the missing path above. The error text is read only once the load is known to have failed.
  const auto library = WidgetPlugin::load("libm.so.6");
  ASSERT_FALSE(library);
  EXPECT_NE(library.error().find("not a widget plug-in"), std::string::npos) << library.error();
}

}  // namespace
}  // namespace vorbel
