/*
 * Builds the settings rows, the cards around them and the controls inside them. A control's id
 * ties it together: settingsFocus or textFieldFocus registers it as a keyboard stop, focusRing
 * compares it with the focused stop, and ringedRow uses a row's id for the search mark. Values are
 * read from a binding while the view is built and written back through it by the action. Buttons
 * hand the same action to the click and to settingsFocus, so that Space does what a click does.
 */
#include "MonitorUI/Settings/SettingsControls.h"

#include <algorithm>

#include "MonitorUI/Controls/AppButton.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/Base/LocaleInfo.h"
#include "Platform/ViewKit/Clipboard.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

namespace vorbel {

namespace {

using Zone = SettingsFocusStop::Zone;

constexpr const char* kPictureLocaleId = "en_US";

const Theme::Colors& dark() { return Theme::colors(ColorScheme::dark); }

// Fixed in height only, so long text wraps within the row's width and is not truncated.
View wrapping(View text) { return text.fixedSize(false, true); }

// Indents extra views to line up with the row's title: 16 of row padding, 24 of symbol and 12 of
// spacing make 52, and without a symbol only the 16 remain. The numbers must follow those in
// SettingsRowLabel. No content gives an empty view, so the bottom padding is not added either.
View belowViews(bool hasSymbol, ViewList content) {
  if (content.empty()) return View();
  return VStack(HorizontalAlignment::leading, 10, std::move(content))
      .padding(EdgeInsets{0, hasSymbol ? 52.0 : 16.0, 14, 16});
}

// Only the picture of a switch: it has no action, and the row around it does the flipping.
struct SwitchIndicator {
  std::string id;
  bool isOn = false;
  bool operator==(const SwitchIndicator&) const = default;

  View body() const {
    const auto& c = dark();
    // The fixed width keeps the track from shifting when the word changes between On and Off.
    View word = Text(isOn ? "On" : "Off")
                    .font(Font::system(16, FontWeight::semibold))
                    .foregroundStyle(isOn ? c.text1 : c.text2)
                    .frame(FixedFrame{.width = 30, .alignment = Alignment::trailing()});
    // The knob's 26 and a padding of 3 on each side fill the track's height of 32. The mark in it
    // and its side show the state without relying on colour.
    View knob = Circle()
                    .fill(c.chartWell)
                    .frame(FixedFrame{.width = 26, .height = 26})
                    .overlay(Image::systemName(isOn ? "checkmark" : "minus")
                                 .font(Font::system(11, FontWeight::bold))
                                 .foregroundStyle(isOn ? c.calm : c.text2));
    View track = Capsule()
                     .fill(isOn ? c.calm : c.trackMenuBar)
                     .overlay(knob.padding(3), isOn ? Alignment::trailing() : Alignment::leading())
                     .frame(FixedFrame{.width = 56, .height = 32});
    // The ring goes around the track alone, not the row; its radius of 16 is half the track's
    // height, to match the capsule.
    return HStack(VerticalAlignment::center, 10, {word, focusRing(track, id, 16)});
  }
};

// The digits share one width, so the chip does not jitter as the reading changes. It is hidden
// from accessibility, being only an illustration of the setting.
View sampleChip(const SettingsSample& sample) {
  const auto& c = dark();
  return HStack(VerticalAlignment::center, 3,
                {View(SymbolSource::image(sample.symbol)).font(Font::system(12, FontWeight::bold)).foregroundStyle(c.text1),
                 Text(sample.text).font(Font::system(13, FontWeight::semibold)).monospacedDigit().foregroundStyle(c.text1)})
      .padding(Edge::horizontal, 6)
      .frame(FixedFrame{.height = 24})
      .background(ShapeStyle(c.settingsSampleChip), RoundedRectangle(5))
      .accessibilityHidden();
}

View hairline() { return Rectangle().fill(dark().divider).frame(FixedFrame{.height = 0.5}); }

// The heading and the card around rows already parted by hairlines.
View groupCard(std::optional<std::string> title, std::optional<std::string> subtitle, ViewList card) {
  const auto& c = dark();
  ViewList parts;
  // The header is added only when it has something in it; an empty one would still bring the
  // spacing of 8 above the card.
  if (title || subtitle) {
    ViewList header;
    if (title) {
      header.push_back(Text(*title)
                           .font(Font::system(17, FontWeight::semibold))
                           .foregroundStyle(c.text1)
                           .accessibilityAddTraits(AccessibilityTrait::isHeader));
    }
    if (subtitle) header.push_back(wrapping(Text(*subtitle).font(Font::system(13)).foregroundStyle(c.text3)));
    parts.push_back(VStack(HorizontalAlignment::leading, 2, std::move(header)));
  }
  // Rows and hairlines touch, with no spacing between them. The clip cuts a marked row's
  // background to the card's rounded corners.
  parts.push_back(VStack(HorizontalAlignment::leading, 0, std::move(card))
                      .background(ShapeStyle(c.cardBg), RoundedRectangle(12))
                      .overlay(RoundedRectangle(12).strokeBorder(c.cardBorder, 0.5))
                      .clipShape(RoundedRectangle(12)));
  return VStack(HorizontalAlignment::leading, 8, std::move(parts));
}

}  // namespace

std::string settingsTimeLocaleId(bool forPicture) { return forPicture ? kPictureLocaleId : currentTimeLocaleId(); }

std::string settingsNumberLocaleId(bool forPicture) { return forPicture ? kPictureLocaleId : currentNumberLocaleId(); }

View SettingsGroup(std::optional<std::string> title, std::optional<std::string> subtitle, ViewList rows) {
  ViewList card;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A hairline goes before each row but the first, so three rows make five views and none lies
    // at the card's edge.
    if (i > 0) card.push_back(hairline());
    card.push_back(std::move(rows[i]));
  }
  return groupCard(std::move(title), std::move(subtitle), std::move(card));
}

View SettingsGroup(std::optional<std::string> title, std::optional<std::string> subtitle,
                   std::vector<std::pair<ViewId, View>> rows) {
  // The hairlines are known by their places and the rows by their ids, so a row that moves is
  // the same view at its new place.
  std::vector<std::pair<ViewId, View>> card;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Rows a, b and c become a, 1, b, 2, c. If b and c swap, the result is a, 1, c, 2, b: the
    // hairlines stay and the rows keep their ids.
    if (i > 0) card.emplace_back(ViewId(static_cast<std::int64_t>(i)), hairline());
    card.push_back(std::move(rows[i]));
  }
  return groupCard(std::move(title), std::move(subtitle), {ForEachIdentified(std::move(card))});
}

View SettingsRowLabel(std::optional<std::string> symbol, std::string title, std::optional<std::string> subtitle,
                      View trailing) {
  const auto& c = dark();
  ViewList line;
  if (symbol) {
    line.push_back(View(SymbolSource::image(*symbol))
                       .font(Font::system(17, FontWeight::medium))
                       .foregroundStyle(c.iconNeutral)
                       .frame(FixedFrame{.width = 24})
                       .accessibilityHidden());
  }
  ViewList texts{Text(std::move(title)).font(Font::system(16, FontWeight::semibold)).foregroundStyle(c.text1)};
  if (subtitle) texts.push_back(wrapping(Text(*subtitle).font(Font::system(13)).foregroundStyle(c.text3)));
  // The texts take the spare width, which holds the trailing control at the row's end.
  line.push_back(VStack(HorizontalAlignment::leading, 2, std::move(texts))
                     .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()}));
  line.push_back(std::move(trailing));
  // At least 44 high inside a padding of 6 above and below, so a row is 56 or more. The content
  // shape makes the gaps between the texts clickable when the label serves as a button.
  return HStack(VerticalAlignment::center, 12, std::move(line))
      .frame(FlexibleFrame{.minHeight = 44})
      .padding(EdgeInsets{6, 16, 6, 16})
      .contentShape(Rectangle());
}

View SettingsRow(std::string id, std::optional<std::string> symbol, std::string title,
                 std::optional<std::string> subtitle, View trailing, ViewList below) {
  // Noted before the symbol is moved into the label, so the indent does not depend on a moved-from
  // value.
  const bool hasSymbol = symbol.has_value();
  return ringedRow(VStack(HorizontalAlignment::leading, 0,
                          {SettingsRowLabel(std::move(symbol), std::move(title), std::move(subtitle), std::move(trailing)),
                           belowViews(hasSymbol, std::move(below))}),
                   std::move(id));
}

// The label line is one plain button, and the focus wrapper and the accessibility texts are put
// around it, so the row is a single toggle to the keyboard and to a screen reader.
View SwitchRow(SwitchRowSpec spec) {
  const bool on = spec.isOn.get();
  ViewList trailing;
  if (spec.sample) trailing.push_back(sampleChip(*spec.sample));
  trailing.push_back(View(SwitchIndicator{spec.id, on}));
  const Binding<bool> isOn = spec.isOn;
  // Reads the setting at the time of the press, not the value the row was drawn with, so two quick
  // presses cancel out instead of writing the same value twice.
  const auto flip = [isOn] { isOn.set(!isOn.get()); };
  const bool enabled = spec.isEnabled;
  View line = Button(SettingsRowLabel(spec.symbol, spec.title, spec.subtitle,
                                      HStack(VerticalAlignment::center, 12, std::move(trailing))),
                     flip)
                  .buttonStyle(ButtonStyle::plain);
  // No ring radius is given because SwitchIndicator already draws the ring for this id; a radius
  // here would add a second one around the row. The press checks the enabled flag itself. The hint
  // falls back to the subtitle, then to nothing.
  line = settingsFocus(line, spec.id, Zone::page, std::nullopt, [enabled, flip] {
           if (enabled) flip();
         })
             .disabled(!enabled)
             .opacity(enabled ? 1 : 0.4)
             .accessibilityElement()
             .accessibilityLabel(spec.title)
             .accessibilityValue(on ? "1" : "0")  // a toggle's value, as the kit's own toggles give it
             .accessibilityHint(spec.hint.value_or(spec.subtitle.value_or("")))
             .accessibilityAddTraits(AccessibilityTrait::isToggle);
  // The views below lie outside the button and its disabled and dimmed state: clicking them does
  // not flip the switch, and they stay usable while it is off limits.
  const bool hasSymbol = spec.symbol.has_value();
  return ringedRow(VStack(HorizontalAlignment::leading, 0, {line, belowViews(hasSymbol, std::move(spec.below))}),
                   spec.id);
}

View SettingsWarning(std::string words, std::string symbol, Color color) {
  const auto font = Font::system(15, FontWeight::semibold);
  // Aligned on the first baseline, so the symbol stays beside the first line when the words wrap.
  return HStack(VerticalAlignment::firstTextBaseline, 8,
                {View(SymbolSource::image(symbol)).font(font).foregroundStyle(color).accessibilityHidden(),
                 wrapping(Text(std::move(words)).font(font).foregroundStyle(dark().text1))})
      .accessibilityElement(AccessibilityChildBehavior::combine);
}

View ChoiceButton(std::string id, const std::string& title, bool isSelected, double minWidth,
                  std::function<void()> action) {
  const auto& c = dark();
  ViewList label;
  if (isSelected) label.push_back(Image::systemName("checkmark").font(Font::system(13, FontWeight::bold)).accessibilityHidden());
  // The title stays on one line and may shrink to 0.8 of its size, from 16 to 12.8, before it is
  // cut.
  label.push_back(Text(title).font(Font::system(16, FontWeight::semibold)).lineLimit(1).minimumScaleFactor(0.8));
  View face = HStack(VerticalAlignment::center, 6, std::move(label))
                  .foregroundStyle(isSelected ? c.chartWell : c.text1)
                  .padding(Edge::horizontal, 10)
                  .frame(FlexibleFrame{.minWidth = minWidth, .minHeight = 44})
                  .background(ShapeStyle(isSelected ? c.text1 : c.button), RoundedRectangle(12))
                  .contentShape(RoundedRectangle(12));
  // The action is copied here and again into settingsFocus, for the click and for Space.
  View button = Button(face, action).buttonStyle(ButtonStyle::plain);
  if (isSelected) button = button.accessibilityAddTraits(AccessibilityTrait::isSelected);
  return settingsFocus(button, std::move(id), Zone::page, 12, action);
}

View ChoiceGroupOfTitles(std::string label, Binding<int> selected, std::vector<std::string> titles, double minWidth,
                         std::optional<std::string> stopPrefix) {
  // Taken before the label is moved away at the end. With the prefix "units" a choice titled "GB"
  // gets the id "units.GB", so titles within a group must differ.
  const std::string prefix = stopPrefix.value_or(label);
  // An index matching no title, such as the -1 ChoiceGroup gives for an unlisted value, leaves
  // every choice unselected; any of them can still be picked.
  const int current = selected.get();
  ViewList choices;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    const int index = static_cast<int>(i);
    choices.push_back(ChoiceButton(prefix + "." + titles[i], titles[i], index == current, minWidth,
                                   [selected, index] { selected.set(index); })
                          .id(ViewId(index)));
  }
  return HStack(VerticalAlignment::center, 4, std::move(choices))
      .fixedSize()
      .accessibilityElement(AccessibilityChildBehavior::contain)
      .accessibilityLabel(std::move(label));
}

View SettingsButton(SettingsButtonSpec spec) {
  // Buttons with the same title on one page need ids of their own, or they would share a focus
  // stop and light up together.
  const std::string id = spec.id.value_or(spec.title);
  View button(AppButton(spec.title, AppButton::Size::regular,
                        spec.isProminent ? AppButton::Role::prominent : AppButton::Role::plain, spec.symbol,
                        std::nullopt, false, false, spec.fillsWidth, spec.action));
  return settingsFocus(button, id, Zone::page, 12, spec.action);
}

View SettingsCopyButton::body(BodyContext& cx) const {
  static constexpr Duration saysCopiedFor = std::chrono::seconds(2);
  // Until when it says it copied; a click restarts the confirmation.
  const State<std::optional<Instant>> copiedUntil = cx.state(std::optional<Instant>());
  // The action holds copies, as it can run after this value has been replaced.
  const std::string copied = text;
  Clipboard* clipboard = cx.environment().get<ClipboardKey>();
  const Clock* clock = cx.environment().get<ContinuousClockKey>();
  const auto copy = [copied, clipboard, copiedUntil, clock] {
    if (clipboard) clipboard->setText(copied);
    // Each click sets a new deadline: clicks at 0 and at 1.5 seconds keep the word until 3.5.
    copiedUntil.set(clock->now() + saysCopiedFor);
  };
  // Only the presence of a deadline is tested, not the time; onDeadline below clears it, and that
  // brings back the first label.
  const bool done = copiedUntil->has_value();
  // The wait ends with the view: a settings window closed meanwhile leaves nothing behind.
  return SettingsButton({done ? "Copied" : "Copy", id, done ? "checkmark" : "doc.on.doc", false, false, copy})
      .onDeadline(*copiedUntil, *clock, [copiedUntil] { copiedUntil.set(std::nullopt); });
}

View SettingsTextField::body(BodyContext& cx) const {
  const auto& c = dark();
  View content;
  // A picture shows the text in the same box without an editable field, and returns below before
  // anything to do with focus or committing.
  if (forPicture) {
    content = Text(text.get());
  } else {
    content = TextField("", text, commit).textFieldStyle(TextFieldStyle::plain);
  }
  View field = content.font(Font::system(16, FontWeight::semibold))
                   .foregroundStyle(c.text1)
                   .padding(Edge::horizontal, 12)
                   .frame(FixedFrame{.width = 240, .height = 44, .alignment = Alignment::leading()})
                   .background(ShapeStyle(c.chartWell), RoundedRectangle(10))
                   .overlay(RoundedRectangle(10).strokeBorder(c.cardBorder, 1));
  field = focusRing(field, id, 10).accessibilityLabel(label);
  if (forPicture) return field;
  SettingsNavigation* navigation = cx.environment().get<SettingsNavigationKey>();
  const std::string stop = id;
  field = textFieldFocus(field, id, Zone::page);
  if (takesFocus) {
    // Focus is asked of the navigation by id once the field is on screen, so its record of the
    // focused stop and the field agree.
    field = field.onAppear([navigation, stop] {
      if (navigation) navigation->focus(stop);
    });
  }
  // Leaving the field applies what was typed.
  const auto apply = commit;
  // Watches whether the navigation's focused stop is this field, which textFieldFocus above keeps
  // up to date. Only the change from true to false commits; gaining focus does nothing. Without a
  // navigation the value stays false and only the field's own commit is left.
  return field.onChange(navigation && navigation->focused() == stop,
                        std::function<void(const bool&, const bool&)>([apply](const bool& was, const bool& now) {
                          if (was && !now && apply) apply();
                        }));
}

}  // namespace vorbel
