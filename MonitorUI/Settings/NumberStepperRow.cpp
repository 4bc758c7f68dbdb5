/*
 * Draws a whole-number row whose buttons, arrow keys, accessibility adjustments and typed text all
 * end in two callbacks, `step` and `set`. The row never changes the number itself: it keeps only
 * the text being typed, and that text is overwritten whenever the owner hands in a new value.
 * While the text differs from the shown value, an Escape handler is registered with the settings
 * navigation to put it back, and it is removed when the field disappears.
 */
#include "MonitorUI/Settings/NumberStepperRow.h"

#include "MonitorModel/Settings/StrictWholeNumber.h"
#include "MonitorUI/Settings/SettingsFocusKeys.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Image.h"
#include "Platform/ViewKit/Interaction.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

namespace vorbel {

namespace {

using Zone = SettingsFocusStop::Zone;

const Theme::Colors& dark() { return Theme::colors(ColorScheme::dark); }

// Dimming only changes the look: at the limit a press still reports a step, and the owner has to
// clamp it. The action goes to both the button and its focus stop.
View stepButton(const std::string& symbol, bool dimmed, const std::string& spoken, std::string stop,
                std::function<void()> action) {
  View face = Image::systemName(symbol)
                  .font(Font::system(14, FontWeight::bold))
                  .foregroundStyle(dark().text1)
                  .opacity(dimmed ? 0.35 : 1)
                  .frame(FixedFrame{.width = 40, .height = 44})
                  .background(ShapeStyle(dark().button), RoundedRectangle(10))
                  .contentShape(RoundedRectangle(10));
  return settingsFocus(Button(face, action).buttonStyle(ButtonStyle::plain), std::move(stop), Zone::page, 10, action)
      .accessibilityLabel(spoken);
}

// Shared by the live field and the picture's plain text, so both come out the same size.
View fieldLook(View content) {
  return content.font(Font::system(16, FontWeight::semibold))
      .foregroundStyle(dark().text1)
      .frame(FixedFrame{.width = 60, .height = 44})
      .background(ShapeStyle(dark().chartWell), RoundedRectangle(10))
      .overlay(RoundedRectangle(10).strokeBorder(dark().cardBorder, 1));
}

}  // namespace

// With a value of 40, " 42 " is cut to "42" and gives 42, while "40", "abc" and a blank text give
// nothing, so the owner hears only of real changes. The range is not checked here.
std::optional<std::int64_t> NumberStepperRow::committed(std::string_view typed, std::int64_t value) {
  const auto first = typed.find_first_not_of(" \t");
  // A blank text must leave here: taking a substring from npos would throw.
  if (first == std::string_view::npos) return std::nullopt;
  typed = typed.substr(first, typed.find_last_not_of(" \t") - first + 1);
  const auto number = strictWholeNumber(typed);
  if (!number || *number == value) return std::nullopt;
  return number;
}

View NumberStepperRow::body(BodyContext& cx) const {
  SettingsNavigation* navigation = cx.environment().get<SettingsNavigationKey>();
  const State<std::string> typed = cx.state(std::string());
  const std::string shown = std::to_string(value);
  const std::string valueStop = id + ".value";
  // Each closure owns a copy of `step`, as it runs after this body has returned, and does nothing
  // when none was given.
  const auto stepBy = [step = step](std::int64_t by) {
    return [step, by] {
      if (step) step(by);
    };
  };
  View field;
  if (forPicture) {
    field = focusRing(fieldLook(Text(shown)), valueStop, 10);
  } else {
    // The text goes back to the old value even after a number was reported; the value change below
    // then writes the new one. With 40 shown and 500 typed, an owner that clamps to 100 gets 500,
    // the field returns to "40" and then turns to "100". Rejected text simply returns to "40".
    const auto commit = [typed, shown, value = value, set = set] {
      if (const auto number = committed(typed.get(), value); number && set) set(*number);
      typed.set(shown);
    };
    const auto escape = [typed, shown] {
      typed.set(shown);
      return true;
    };
    // The arrow keys count as handled, so they step the value and the field does not also act on
    // them.
    View textField = TextField("", typed.binding(), commit)
                         .textFieldStyle(TextFieldStyle::plain)
                         .multilineTextAlignment(TextAlignment::center)
                         .onKeyPress(Key::upArrow,
                                     [up = stepBy(1)] {
                                       up();
                                       return KeyPressResult::handled;
                                     })
                         .onKeyPress(Key::downArrow, [down = stepBy(-1)] {
                           down();
                           return KeyPressResult::handled;
                         });
    // The typed state starts out empty, so it is filled on appearing, and again whenever the value
    // changes from outside or through a step.
    field = textFieldFocus(focusRing(fieldLook(textField), valueStop, 10), valueStop, Zone::page)
                .onAppear([typed, shown] { typed.set(shown); })
                .onChange(value, std::function<void(const std::int64_t&, const std::int64_t&)>(
                                     [typed](const std::int64_t&, const std::int64_t& now) { typed.set(std::to_string(now)); }))
                .onChange(typed.get(), std::function<void(const std::string&, const std::string&)>(
                                           [navigation, valueStop, shown, escape](const std::string&, const std::string& now) {
                                             if (!navigation) return;
                                             // Passing null takes the handler away, so Escape is
                                             // claimed only while there is an edit to drop.
                                             navigation->onEscape(valueStop, SettingsNavigation::EscapeStep::edit,
                                                                  now != shown ? SettingsNavigation::EscapeHandler(escape) : nullptr);
                                           }))
                .onDisappear([navigation, valueStop] {
                  // Without this the navigation would keep a handler for a field that is gone.
                  if (navigation) navigation->onEscape(valueStop, SettingsNavigation::EscapeStep::edit, nullptr);
                });
  }
  // Accessibility sees one adjustable element with the stored value and the spoken unit, not the
  // half-typed text.
  field = field.accessibilityElement()
              .accessibilityLabel(title)
              .accessibilityValue(shown + " " + spokenUnit)
              .accessibilityHint(subtitle)
              .accessibilityAdjustableAction([up = stepBy(1), down = stepBy(-1)](AdjustmentDirection direction) {
                direction == AdjustmentDirection::increment ? up() : down();
              });
  return ringedRow(HStack(VerticalAlignment::center, 4,
                          {stepButton("minus", value <= lowest, "Less " + title, id + ".less", stepBy(-1)), field,
                           stepButton("plus", value >= highest, "More " + title, id + ".more", stepBy(1)),
                           Text(unit)
                               .font(Font::system(16, FontWeight::semibold))
                               .foregroundStyle(dark().text2)
                               .frame(FixedFrame{.width = 34, .alignment = Alignment::leading()})
                               .accessibilityHidden()}),
                   id);
}

}  // namespace vorbel
