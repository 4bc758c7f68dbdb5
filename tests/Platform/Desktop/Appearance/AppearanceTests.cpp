// The appearance from the portal's settings: the rules, and a fake portal on a private bus.
#include <gtest/gtest.h>

#include <QPalette>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Desktop/Appearance/PortalAppearance.h"
#include "Platform/Desktop/QtTestSupport.h"
#include "Support/BusPeer.h"
#include "Support/PrivateBus.h"

namespace vorbel {
namespace {

using testing::BusPeer;
using testing::FixtureTree;
using testing::PrivateBus;
using testing::runEventsUntil;

TEST(AppearanceRulesTest, DarkUnlessLightIsAskedForAndTheMostGeneralMotionSettingDecides) {
  struct Case {
    const char* label;
    PortalAppearanceSettings settings;
    Appearance expected;
  };
  using S = ColorScheme;
  const Case cases[] = {
      {"nothing known", {}, {S::dark, false}},
      {"no preference", {.colorScheme = 0}, {S::dark, false}},
      {"dark", {.colorScheme = 1}, {S::dark, false, true}},
      {"light", {.colorScheme = 2}, {S::light, false, true}},
      {"reduced motion", {.reducedMotion = 1, .gnomeAnimations = true}, {S::dark, true}},
      {"motion wanted over GNOME's switch", {.reducedMotion = 0, .gnomeAnimations = false}, {S::dark, false}},
      {"GNOME animations off", {.gnomeAnimations = false, .kdeAnimationFactor = 1.0}, {S::dark, true}},
      {"KDE animations off", {.kdeAnimationFactor = 0.0}, {S::dark, true}},
      {"KDE animations slowed", {.kdeAnimationFactor = 0.5}, {S::dark, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(appearanceFrom(c.settings), c.expected) << c.label;
}

// The panel's scheme: the desktop's stated one, else the platform theme's palette, else unknown;
// a light one says nothing of GNOME Shell's top bar, which stays dark.
TEST(AppearanceRulesTest, APanelTakesTheStatedSchemeElseThePlatformPalettes) {
  using S = ColorScheme;
  const Appearance statedLight{S::light, false, true};
  const Appearance statedDark{S::dark, false, true};
  struct Case {
    const char* label;
    Appearance appearance;
    std::optional<S> palette;
    const char* desktop;
    std::optional<S> expected;
  };
  const std::vector<Case> cases = {
      {"stated over the palette", statedLight, S::dark, "KDE", S::light},
      {"the palette when nothing is stated", Appearance{}, S::light, "XFCE", S::light},
      {"nothing known", Appearance{}, std::nullopt, "", std::nullopt},
      {"GNOME's top bar under a light style", statedLight, std::nullopt, "GNOME", std::nullopt},
      {"Ubuntu's GNOME", statedLight, S::light, "ubuntu:GNOME", std::nullopt},
      {"GNOME's light palette", Appearance{}, S::light, "GNOME", std::nullopt},
      {"GNOME dark", statedDark, std::nullopt, "ubuntu:GNOME", S::dark},
      {"GNOME Classic's light top bar", statedLight, std::nullopt, "GNOME-Classic:GNOME", S::light},
      {"a desktop named like GNOME", statedLight, std::nullopt, "GNOMEish", S::light},
  };
  for (const Case& c : cases) EXPECT_EQ(panelScheme(c.appearance, c.palette, c.desktop), c.expected) << c.label;

  const QPalette qtOwn(Qt::gray);
  const QPalette lightTheme(QColor(0x20, 0x20, 0x20), QColor(0xf6, 0xf5, 0xf4));
  const QPalette darkTheme(QColor(0xee, 0xee, 0xee), QColor(0x30, 0x30, 0x30));
  EXPECT_EQ(paletteScheme(qtOwn, {qtOwn}), std::nullopt);
  EXPECT_EQ(paletteScheme(lightTheme, {qtOwn}), S::light);
  EXPECT_EQ(paletteScheme(darkTheme, {qtOwn}), S::dark);
}

constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";

// Values by "namespace key"; an older portal answers Read only, with the value wrapped twice.
// A slow one answers nothing until `answersOnceAsked` questions wait; a held one nothing until
// the test releases them (the questions of the one method it has: ReadOne, else Read).
struct FakePortal {
  std::map<std::string, std::pair<char, std::string>> values;  // type 'u', 'b' or 'd', and text
  bool hasReadOne = true;
  std::size_t answersOnceAsked = 0;
  bool holdsAnswers = false;
  std::vector<sd_bus_message*> waiting;

  ~FakePortal() {
    for (sd_bus_message* call : waiting) sd_bus_message_unref(call);
  }
};

int appendValue(sd_bus_message* reply, const std::pair<char, std::string>& value) {
  switch (value.first) {
    case 'u': return sd_bus_message_append(reply, "v", "u", std::stoul(value.second));
    case 'b': return sd_bus_message_append(reply, "v", "b", value.second == "true");
    default: return sd_bus_message_append(reply, "v", "d", std::stod(value.second));
  }
}

int answer(sd_bus_message* call, const FakePortal& portal, bool wrappedTwice) {
  const char *space = nullptr, *key = nullptr;
  sd_bus_message_read(call, "ss", &space, &key);
  const auto found = portal.values.find(std::string(space) + " " + key);
  if (found == portal.values.end()) {
    const sd_bus_error notFound =
        SD_BUS_ERROR_MAKE_CONST("org.freedesktop.portal.Error.NotFound", "Requested setting not found");
    return sd_bus_reply_method_error(call, &notFound);
  }
  return testing::replyWith(call, [&](sd_bus_message* reply) {
    if (!wrappedTwice) return appendValue(reply, found->second);
    int result = sd_bus_message_open_container(reply, 'v', "v");
    if (result >= 0) result = appendValue(reply, found->second);
    return result >= 0 ? sd_bus_message_close_container(reply) : result;
  });
}

int read(sd_bus_message* call, void* userdata, sd_bus_error*, bool wrappedTwice) {
  auto& portal = *static_cast<FakePortal*>(userdata);
  const bool held = portal.holdsAnswers && wrappedTwice != portal.hasReadOne;
  if (portal.answersOnceAsked == 0 && !held) return answer(call, portal, wrappedTwice);
  portal.waiting.push_back(sd_bus_message_ref(call));
  if (held || portal.waiting.size() < portal.answersOnceAsked) return 1;  // answered later
  for (sd_bus_message* waiting : std::exchange(portal.waiting, {})) {
    answer(waiting, portal, wrappedTwice);
    sd_bus_message_unref(waiting);
  }
  return 1;
}

int readOne(sd_bus_message* call, void* userdata, sd_bus_error* error) {
  if (!static_cast<FakePortal*>(userdata)->hasReadOne) {
    return sd_bus_error_set(error, "org.freedesktop.DBus.Error.UnknownMethod", "No ReadOne here");
  }
  return read(call, userdata, error, false);
}
int readOld(sd_bus_message* call, void* userdata, sd_bus_error* error) { return read(call, userdata, error, true); }

const sd_bus_vtable portalVTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("ReadOne", "ss", "v", readOne, 0),
    SD_BUS_METHOD("Read", "ss", "v", readOld, 0),
    SD_BUS_VTABLE_END,
};

class PortalAppearanceTest : public ::testing::Test {
 protected:
  void startPortal() {
    peer_.serve(kPath, kSettings, portalVTable, &portal_, "org.freedesktop.portal.Desktop");
  }
  BusAddress address() const { return BusAddress::at(BusAddress::Kind::session, bus_.address()); }

  // Answers the questions a held portal keeps once `count` of them wait, each in its method's
  // wrapping.
  bool releaseHeldAnswers(std::size_t count) {
    std::size_t waiting = 0;
    const bool asked = runEventsUntil([&] {
      peer_.run([&](sd_bus*) { waiting = portal_.waiting.size(); });
      return waiting == count;
    });
    peer_.run([&](sd_bus*) {
      portal_.holdsAnswers = false;
      for (sd_bus_message* call : std::exchange(portal_.waiting, {})) {
        answer(call, portal_, !portal_.hasReadOne);
        sd_bus_message_unref(call);
      }
    });
    return asked;
  }

  void settingChanged(const char* space, const char* key, std::pair<char, std::string> value) {
    peer_.run([&](sd_bus* bus) {
      sd_bus_message* signal = nullptr;
      sd_bus_message_new_signal(bus, &signal, kPath, kSettings, "SettingChanged");
      sd_bus_message_append(signal, "ss", space, key);
      appendValue(signal, value);
      EXPECT_GE(sd_bus_send(bus, signal, nullptr), 0);
      sd_bus_message_unref(signal);
    });
  }

  FixtureTree folder_;
  PrivateBus bus_{folder_};
  FakePortal portal_;
  BusPeer peer_{bus_.address()};
};

// Every setting is asked at once, so the start waits for one answer's time, not one per setting:
// a portal that answers only once all four questions wait is read in full too. The answers are
// waited for at the first reading, not in the constructor: a portal still holding them once it
// is built is read in full. A portal without ReadOne has the older Read questions by then too,
// so its answers cost no second wait.
TEST_F(PortalAppearanceTest, ReadAtStartFromEitherPortalGeneration) {
  struct Case {
    const char* what;
    bool hasReadOne;
    std::size_t answersOnceAsked;
    bool answersOnceBuilt = false;
  };
  startPortal();
  for (const Case& c : {Case{"ReadOne", true, 0}, Case{"Read only", false, 0},
                        Case{"answers once every setting is asked", true, 4},
                        Case{"Read only, answers once every setting is asked", false, 4},
                        Case{"answers once the appearance is built", true, 0, true},
                        Case{"Read only, answers once the appearance is built", false, 0, true}}) {
    SCOPED_TRACE(c.what);
    peer_.run([&](sd_bus*) {
      portal_.hasReadOne = c.hasReadOne;
      portal_.answersOnceAsked = c.answersOnceAsked;
      portal_.holdsAnswers = c.answersOnceBuilt;
      portal_.values = {{"org.freedesktop.appearance color-scheme", {'u', "2"}},
                        {"org.gnome.desktop.interface enable-animations", {'b', "false"}}};
    });
    // A limit no loaded machine reaches: the held answers come once the test has gone on.
    PortalAppearance appearance(address(), std::chrono::seconds(30));
    if (c.answersOnceBuilt) {
      EXPECT_TRUE(releaseHeldAnswers(4));
    }
    EXPECT_EQ(appearance.current(), (Appearance{ColorScheme::light, true, true}));
  }
}

TEST_F(PortalAppearanceTest, ChangesAreFollowedAndOnlyRealChangesAreTold) {
  startPortal();
  PortalAppearance appearance(address());
  ASSERT_EQ(appearance.current(), Appearance{});
  std::vector<Appearance> told;
  appearance.setOnChange([&](const Appearance& now) { told.push_back(now); });

  settingChanged("org.freedesktop.appearance", "color-scheme", {'u', "2"});
  ASSERT_TRUE(runEventsUntil([&] { return told.size() == 1; }));
  settingChanged("org.freedesktop.appearance", "accent-color", {'d', "0.5"});
  settingChanged("org.freedesktop.appearance", "color-scheme", {'u', "2"});
  settingChanged("org.kde.kdeglobals.KDE", "AnimationDurationFactor", {'d', "0"});
  ASSERT_TRUE(runEventsUntil([&] { return told.size() == 2; }));
  EXPECT_EQ(told, (std::vector<Appearance>{{ColorScheme::light, false, true}, {ColorScheme::light, true, true}}));
  EXPECT_EQ(appearance.current(), (Appearance{ColorScheme::light, true, true}));
}

TEST_F(PortalAppearanceTest, NoPortalMeansDark) {
  PortalAppearance appearance(address());
  EXPECT_EQ(appearance.current(), Appearance{});
}

}  // namespace
}  // namespace vorbel
