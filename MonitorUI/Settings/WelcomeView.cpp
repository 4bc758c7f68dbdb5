/*
 * Builds the first-run page as one column of fixed width: the panel picture, heading and sentence,
 * the switches on offer, then the Done button. WelcomePlace steers the wording and the picture:
 * cornerOf turns the tray item's rectangle into a corner, and heading, sentence and body branch on
 * the kind and on that corner. Colours are taken from the dark palette throughout, and the root
 * view sets the dark scheme so that nested controls agree with them.
 */
#include "MonitorUI/Settings/WelcomeView.h"

#include "MonitorModel/Settings/SettingsEntry.h"
#include "MonitorModel/Settings/UsageWords.h"
#include "MonitorUI/Controls/AppButton.h"
#include "MonitorUI/Controls/KeyboardStop.h"
#include "MonitorUI/MenuBar/MenuBarStripView.h"
#include "MonitorUI/Settings/SettingsControls.h"
#include "MonitorUI/Settings/SettingsPages.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/Base/DateText.h"
#include "Platform/ViewKit/Image.h"
#include "Platform/ViewKit/Interaction.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

namespace vorbel {

namespace {

// Must match the colorScheme that body sets on the root view; changing one without the other would
// mix two palettes.
const Theme::Colors& dark() { return Theme::colors(ColorScheme::dark); }

// Each row keeps a navigation of its own for the control kit's focus pieces.
struct WithOwnNavigation {
  // Runs again each time body does, so whatever it captures has to stay valid for as long as the
  // row is shown.
  std::function<View()> content;

  View body(BodyContext& cx) const {
    // The environment gets only a raw pointer, so this state holds the owning shared_ptr while the
    // content uses it.
    const State<std::shared_ptr<SettingsNavigation>> navigation =
        cx.state(std::shared_ptr<SettingsNavigation>(std::make_shared<SettingsNavigation>()));
    return content().environment<SettingsNavigationKey>(navigation.get().get());
  }
};

// The small lines under the switch are hidden from accessibility; the row itself is handed the
// detail and changeLater texts as one string.
View usageRow(Binding<bool> isOn) {
  const auto& c = dark();
  const SettingsEntry& entry = SettingsEntry::shareUsage();
  ViewList texts;
  // A braced list in a range-for needs one element type, hence the conversion of changeLater to
  // std::string.
  for (const std::string& line : {UsageWords::sends(), UsageWords::never(), std::string(UsageWords::changeLater)}) {
    texts.push_back(Text(line).font(Font::system(13)).foregroundStyle(c.text3).fixedSize(false, true));
  }
  return VStack(HorizontalAlignment::leading, 8,
                {SettingsGroup(std::nullopt, std::nullopt,
                               {SwitchRow({entry.id, "chart.bar", entry.title, std::string(UsageWords::switchSubtitle),
                                           UsageWords::detail() + " " + std::string(UsageWords::changeLater),
                                           std::move(isOn), true, std::nullopt, {}})}),
                 VStack(HorizontalAlignment::leading, 2, std::move(texts)).padding(Edge::horizontal, 4).accessibilityHidden()});
}

}  // namespace

// Compares the middle of the item with the middle of the first screen that contains it, so where
// screens touch or overlap the earlier one in the list wins.
std::optional<WelcomePlace::Corner> WelcomePlace::cornerOf(const Rect& item, const std::vector<Rect>& screens) {
  const Point middle{item.midX(), item.midY()};
  for (const Rect& screen : screens) {
    // A rectangle of no size at a screen's far edge still belongs to it.
    const bool holds = middle.x >= screen.minX() && middle.x <= screen.maxX() && middle.y >= screen.minY() &&
                       middle.y <= screen.maxY();
    // With y pointing up, a middle at or above midY is top, and one exactly on midX is right. On a
    // screen from (0, 0) to (1920, 1080), an item centred at (1800, 1070) gives top and not left.
    if (holds) return Corner{middle.y >= screen.midY(), middle.x < screen.midX()};
  }
  // An empty list, or an item between screens, ends here, and sentence then uses its wording
  // without a corner.
  return std::nullopt;
}

std::string WelcomePlace::heading() const {
  return kind == Kind::window ? "Vorbel runs in a window" : "Vorbel lives in your system tray";
}

// The kind is tested before the corner, so a corner set on a window place has no effect. A tray
// place with top false and left true reads "at the bottom left of your screen".
std::string WelcomePlace::sentence() const {
  if (kind == Kind::window) return "This desktop shows no tray, so Vorbel shows its readings in a window of its own.";
  if (!corner) return "Click the readings in the tray on your panel to open it.";
  // Starting from a std::string makes each + a concatenation; two bare character pointers cannot
  // be added.
  return std::string("Click the readings in the tray at the ") + (corner->top ? "top " : "bottom ") +
         (corner->left ? "left" : "right") + " of your screen to open it.";
}

// The whole picture is one accessibility element with one label, so the sample icons and the time
// are not offered as separate items.
View MenuBarPicture(const MenuBarStripModel& strip, std::chrono::system_clock::time_point clock,
                    const std::string& timeZoneId, const std::string& localeId, bool trayAtLeft) {
  const auto& c = dark();
  const auto item = [](const char* symbol) { return Image::systemName(symbol).font(Font::system(13, FontWeight::semibold)); };
  View tray = HStack(VerticalAlignment::center, 10,
                     {item("bell"), item("wifi"),
                      View(MenuBarStripView{strip, false})
                          .fixedSize()
                          .padding(EdgeInsets{3, 6, 3, 6})
                          .background(RoundedRectangle(5).strokeBorder(c.text2, 1))})
                  .padding(EdgeInsets{2, 8, 2, 8})
                  .background(ShapeStyle(Color::white().withOpacity(0.06)), RoundedRectangle(6));
  // The j in the skeleton leaves the choice of 12 or 24 hours to the locale.
  View time = Text(formatDateWithSkeleton(clock, "EEEjmm", localeId, timeZoneId))
                  .font(Font::system(13, FontWeight::medium))
                  .fixedSize();
  // Just one branch of the conditional runs, so tray and time are moved from once. The spacer
  // takes the spare width: it parts the tray from the clock, or pushes both to the right.
  ViewList parts = trayAtLeft ? ViewList{std::move(tray), View(Spacer(0)), std::move(time)}
                              : ViewList{View(Spacer(0)), std::move(tray), std::move(time)};
  return HStack(VerticalAlignment::center, 12, std::move(parts))
      .foregroundStyle(c.text2)
      .padding(Edge::horizontal, 12)
      .frame(FixedFrame{.height = 36})
      .background(ShapeStyle(Color::sRGB(40 / 255.0, 40 / 255.0, 48 / 255.0)), RoundedRectangle(8))
      .accessibilityElement()
      .accessibilityLabel("The Vorbel readings in the tray of the panel");
}

View WelcomeView::body(BodyContext&) const {
  const auto& c = dark();
  ViewList parts;
  // In a window of its own, the app is not on the panel the picture shows.
  if (place.kind == WelcomePlace::Kind::tray) {
    // An unknown corner yields false here, which draws the tray at the right.
    parts.push_back(MenuBarPicture(strip, clock, timeZoneId, localeId, place.corner && place.corner->left));
  }
  parts.push_back(VStack(HorizontalAlignment::leading, 6,
                         {Text(place.heading())
                              .font(Font::system(17, FontWeight::semibold))
                              .foregroundStyle(c.text1)
                              .accessibilityAddTraits(AccessibilityTrait::isHeader),
                          Text(place.sentence())
                              .font(Font::system(14))
                              .foregroundStyle(c.text2)
                              .fixedSize(false, true)}));
  if (loginItem) {
    // A local copy lets the lambda capture the pointer alone and not this view; the LoginItem must
    // still outlive the row.
    LoginItem* item = loginItem;
    parts.push_back(View(WithOwnNavigation{[item] { return SettingsGroup(std::nullopt, std::nullopt, {loginSwitchRow(*item)}); }}));
  }
  if (sharesUsage) {
    const Binding<bool> isOn = *sharesUsage;
    parts.push_back(View(WithOwnNavigation{[isOn] { return usageRow(isOn); }}));
  }
  // Tab reaches Done after the switches; Return presses it wherever the focus is.
  parts.push_back(keyboardStop(View(AppButton("Done", AppButton::Size::regular, AppButton::Role::prominent, std::nullopt,
                                              std::nullopt, false, false, true, done)),
                               "Done")
                      .keyboardShortcut(KeyboardShortcut::defaultAction()));
  return VStack(HorizontalAlignment::leading, 20, std::move(parts))
      .padding(24)
      .frame(FixedFrame{.width = width, .alignment = Alignment::leading()})
      .background(c.chartWell)
      .colorScheme(ColorScheme::dark);
}

}  // namespace vorbel
