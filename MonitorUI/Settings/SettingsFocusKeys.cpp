/*
 * Joins each control's keyboard focus to the SettingsNavigation found in the environment.
 * SettingsFocus publishes the control as a stop, reports gained and lost focus, and takes focus
 * when a request names its id. FocusRing and RingedRow read the navigation back to draw their
 * marks. All matching is by id, and without a navigation nothing is reported or marked.
 */
#include "MonitorUI/Settings/SettingsFocusKeys.h"

#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Interaction.h"
#include "Platform/ViewKit/Shape.h"

namespace vorbel {

namespace {

struct SettingsFocus {
  View content;
  SettingsFocusStop stop;
  std::function<void()> press;
  bool isTextField = false;  // takes focus and keys by itself: no Space, always a stop

  View body(BodyContext& cx) const {
    SettingsNavigation* navigation = cx.environment().get<SettingsNavigationKey>();
    const bool enabled = isTextField || cx.environment().isEnabled;
    const State<bool> isFocused = cx.state(false);
    const std::string id = stop.id;
    const auto request = navigation ? navigation->focusRequest() : std::nullopt;
    const auto run = press;
    View control = content;
    if (!isTextField) {
      control = control.focusable(enabled, id).focusEffectDisabled().onKeyPress(Key::space, [enabled, run] {
        // Ignored, not handled, so the key stays available to others while the control is
        // disabled.
        if (!enabled) return KeyPressResult::ignored;
        if (run) run();
        return KeyPressResult::handled;
      });
    }
    // A disabled control publishes an empty list and so drops out of the page's stops.
    return control.focused(isFocused.binding())
        .preference<SettingsFocusStopsKey>(enabled ? std::vector{stop} : std::vector<SettingsFocusStop>{})
        .onChange(isFocused.get(),
                  std::function<void(const bool&, const bool&)>([navigation, id](const bool&, const bool& now) {
                    if (!navigation) return;
                    if (now) {
                      navigation->setFocused(id);
                    } else if (navigation->focused() == id) {
                      // Cleared only while the navigation still names this control. When focus
                      // goes from one stop to another and the new one reports first, the old one's
                      // loss must not wipe it.
                      navigation->setFocused(std::nullopt);
                    }
                  }))
        .onChange(request, std::function<void(const std::optional<SettingsFocusRequest>&,
                                              const std::optional<SettingsFocusRequest>&)>(
                               [isFocused, id](const auto&, const auto& next) {
                                 // Runs when the request changes, so rebuilding the view under an
                                 // old request does not pull focus back.
                                 if (next && next->id == id) isFocused.set(true);
                               }));
  }
};

struct FocusRing {
  std::string id;
  double radius = 0;

  bool operator==(const FocusRing&) const = default;
  View body(BodyContext& cx) const {
    SettingsNavigation* navigation = cx.environment().get<SettingsNavigationKey>();
    const bool shows = navigation && navigation->focused() == id;
    // Grown by 5 on each side, with the radius grown to match: a field 44 high with radius 10 gets
    // a ring 54 high with radius 15. Clicks pass through it.
    return RoundedRectangle(radius + 5)
        .strokeBorder(Theme::colors(cx.environment()).focusRing, 3)
        .padding(-5)
        .opacity(shows ? 1 : 0)
        .allowsHitTesting(false)
        .accessibilityHidden();
  }
};

struct RingedRow {
  View content;
  std::string id;

  View body(BodyContext& cx) const {
    SettingsNavigation* navigation = cx.environment().get<SettingsNavigationKey>();
    const bool ringed = navigation && navigation->ringed() == id;
    const auto& colors = Theme::colors(cx.environment());
    View row = content.background(ringed ? View(colors.settingsRinged) : View(Color::clear()));
    // Drawn within the row's bounds, unlike the focus ring, because the card clips whatever
    // reaches past its edge.
    if (ringed) row = row.overlay(RoundedRectangle(4).strokeBorder(colors.focusRing, 3).allowsHitTesting(false));
    return row.id(ViewId(id));
  }
};

}  // namespace

View settingsFocus(View control, std::string id, SettingsFocusStop::Zone zone, std::optional<double> ringRadius,
                   std::function<void()> press) {
  // The ring is added first, while the id is still whole; the line below moves it into the stop.
  if (ringRadius) control = focusRing(std::move(control), id, *ringRadius);
  return View(SettingsFocus{std::move(control), {std::move(id), zone}, std::move(press)});
}

View textFieldFocus(View field, std::string id, SettingsFocusStop::Zone zone) {
  // Settings ring a focused field themselves, around its whole box: the kit's own ring would
  // draw a second one inside it.
  return View(SettingsFocus{field.focusEffectDisabled(), {std::move(id), zone}, nullptr, true});
}

View focusRing(View control, std::string id, double radius) {
  return control.overlay(View(FocusRing{std::move(id), radius}));
}

View ringedRow(View row, std::string id) { return View(RingedRow{std::move(row), std::move(id)}); }

}  // namespace vorbel
