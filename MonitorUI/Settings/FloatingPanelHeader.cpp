/*
 * Draws a switch above a live preview of the panel. The board's machines become card models, the
 * panel's own view draws them, and the result is laid over a backdrop box. Two sizes travel up as
 * preferences and are stored in state: the drawn panel's and the box's width. From these the fit
 * picks the box height, the alignment, the fades and the caption, so the preview settles over more
 * than one layout pass.
 */
#include "MonitorUI/Settings/FloatingPanelHeader.h"

#include <cmath>

#include "MonitorModel/Settings/SettingsEntry.h"
#include "MonitorUI/FloatingPanel/FloatingPanelView.h"
#include "MonitorUI/Settings/SettingsControls.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/Base/NumberText.h"
#include "Platform/ViewKit/Preferences.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

namespace vorbel {

namespace {

const Theme::Colors& dark() { return Theme::colors(ColorScheme::dark); }

// A near-black desktop tone behind the panel; both fades end in it.
const Color backdrop = Color::sRGB(20 / 255.0, 21 / 255.0, 26 / 255.0);
constexpr double fadeLength = 28;

struct PanelContentSizeKey {
  using Value = Size;
  static Value defaultValue() { return {}; }
  // The last size reported wins. The preview reports one size under this key, so there is nothing
  // to combine.
  static void reduce(Value& value, Value next) { value = next; }
};

struct PanelRoomKey {
  using Value = double;
  static Value defaultValue() { return 0; }
  static void reduce(Value& value, Value next) { value = next; }
};

// Puts a clear view behind the content to learn its size: a background is given the content's size
// and doesn't change it. What `value` makes of that size goes up under Key.
template <class Key>
View measured(View content, std::function<typename Key::Value(Size)> value) {
  return content.background(GeometryReader([value](const GeometryProxy& proxy) -> View {
    return View(Color::clear()).preference<Key>(value(proxy.size));
  }));
}

View fade(UnitPoint from, UnitPoint to) {
  return Rectangle()
      .fill(ShapeStyle(LinearGradient{Gradient{{{backdrop.withOpacity(0), 0}, {backdrop, 1}}}, from, to}))
      .allowsHitTesting(false)
      .accessibilityHidden();
}

// Rounds to the nearest whole point, so 299.6 reads as 300.
std::string wholePoints(double value, const std::string& localeId) {
  return groupedInteger(static_cast<std::int64_t>(std::round(value)), localeId);
}

// Arabic-Indic digits (U+0660 to U+0669) read right to left as a group: two such numbers with
// only "×" between them would show swapped, height first. A left-to-right mark after the width
// keeps them in reading order; other digits need none.
std::string sizeSeparator(const std::string& width) {
  // In UTF-8 these digits are the byte 0xD9 followed by 0xA0 to 0xA9, so bytes are compared in
  // pairs. The bound is written i + 1 < size because size - 1 would wrap around on an empty
  // string.
  for (std::size_t i = 0; i + 1 < width.size(); ++i) {
    const auto lead = static_cast<unsigned char>(width[i]), next = static_cast<unsigned char>(width[i + 1]);
    if (lead == 0xD9 && next >= 0xA0 && next <= 0xA9) return "\u200E \u00D7 ";
  }
  return " \u00D7 ";
}

}  // namespace

double PanelPreviewFit::boxHeight() const {
  if (!isMeasured()) return unmeasuredHeight;
  // A panel 80 high gets a box of 80 + 2 × 12 = 104. One 120 high would need 144 and is held at
  // 130, which is also when cutAtBottom() turns true.
  return std::min(content.height + 2 * inset, tallest);
}

std::string PanelPreviewFit::caption(const std::string& localeId) const {
  if (!isMeasured()) return "Preview at real size.";
  const std::string width = wholePoints(content.width, localeId);
  const std::string size = width + sizeSeparator(width) + wholePoints(content.height, localeId) + " points.";
  // The size named is the panel's full size, not the part left visible.
  if (cutSideways() || cutAtBottom()) return "Preview at real size, cut off at the edge. This panel is " + size;
  return "Preview at real size. This panel is " + size;
}

View PanelPreview::body(BodyContext& cx) const {
  const auto& c = dark();
  // Both start at zero, so the first pass draws the unmeasured box, 90 high, with no fades.
  const State<Size> content = cx.state(Size{});
  const State<double> room = cx.state(0.0);
  const PanelPreviewFit fit{content.get(), room.get()};
  const bool sideways = fit.cutSideways();

  View panel = measured<PanelContentSizeKey>(
      View(FloatingPanelView{rows, layout, {}, {}, {}})
          .fixedSize()
          .background(ShapeStyle(c.floatBg), RoundedRectangle(Theme::Radius::floatingPanel)),
      [](Size size) { return size; });
  // A panel cut sideways is pinned to the leading edge and needs the inset there. One that fits is
  // centered, and a leading inset would push it off the middle.
  panel = panel.padding(EdgeInsets{.top = PanelPreviewFit::inset, .leading = sideways ? PanelPreviewFit::inset : 0});
  // As an overlay the panel can't stretch the box, and clipShape below cuts what hangs over.
  View box = View(backdrop)
                 .frame(FlexibleFrame{.maxWidth = kInfinity})
                 .frame(FixedFrame{.height = fit.boxHeight()})
                 .overlay(panel, sideways ? Alignment::topLeading() : Alignment::top());
  if (sideways) {
    box = box.overlay(fade(UnitPoint::leading(), UnitPoint::trailing()).frame(FixedFrame{.width = fadeLength}),
                      Alignment::trailing());
  }
  if (fit.cutAtBottom()) {
    box = box.overlay(fade(UnitPoint::top(), UnitPoint::bottom()).frame(FixedFrame{.height = fadeLength}),
                      Alignment::bottom());
  }
  // This width comes from the space the box is offered, not from the panel, so storing it doesn't
  // change it again.
  box = measured<PanelRoomKey>(box, [](Size size) { return size.width; })
            .clipShape(RoundedRectangle(10))
            .colorScheme(ColorScheme::dark)
            .accessibilityElement(AccessibilityChildBehavior::contain)
            .accessibilityLabel("Preview");
  // Measured after a layout, then laid out again: the panel keeps its own size, so the second
  // pass changes only the box around it.
  return VStack(HorizontalAlignment::leading, 6,
                {box.onPreferenceChange<PanelContentSizeKey>([content](const Size& size) { content.set(size); })
                     .onPreferenceChange<PanelRoomKey>([room](const double& width) { room.set(width); }),
                 Text(fit.caption(localeId)).font(Font::system(13)).foregroundStyle(c.text3)});
}

std::vector<MachineCardModel> FloatingPanelHeader::rows(const MachineBoard& board, bool forPicture, Instant now,
                                                        const LastSeenFormat& format) {
  std::vector<MachineCardModel> cards;
  for (const MachineEntry& entry : board.machines()) {
    // In a picture, a machine last heard from at 10:00 is drawn as of 10:00, however late the
    // picture is made. One without a last reading falls back to `now`.
    const Instant asOf = forPicture && entry.lastHeardAt ? *entry.lastHeardAt : now;
    cards.push_back(MachineCardModel::make(entry, nullptr, asOf, format));
  }
  return cards;
}

View FloatingPanelHeader::body(BodyContext&) const {
  if (!settings || !board) return View();
  const SettingsEntry& show = SettingsEntry::floatingPanelShow();
  const std::function<void(bool)> open = setOpen;
  View toggle = SwitchRow({show.id, std::nullopt, show.title, show.subtitle, std::nullopt,
                           Binding<bool>([isOpen = isOpen] { return isOpen; },
                                         [open](bool on) {
                                           // With no setOpen given, the switch changes nothing.
                                           if (open) open(on);
                                         }),
                           true, std::nullopt, {}});
  // Pictures read the same on every machine; the window follows the user's locale.
  const LastSeenFormat format = forPicture ? LastSeenFormat{} : LastSeenFormat::currentShortTime();
  PanelPreview preview{rows(board(), forPicture, ContinuousClock::shared().now(), format),
                       settings->floatingPanelLayouts().drawn(), settingsNumberLocaleId(forPicture)};
  return VStack(HorizontalAlignment::leading, 10, {toggle, View(std::move(preview))});
}

}  // namespace vorbel
