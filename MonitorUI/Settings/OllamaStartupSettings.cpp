/*
 * Draws a collapsible block of Ollama startup settings, with rows that show a value and, where
 * there is a command, a panel telling how to change it. Nothing here runs a command or writes a
 * setting; the text is only shown and offered for copying. The block and each row keep their own
 * open state in the view. The block also follows the navigation's ringed row, so that a search
 * pick inside it is not left hidden.
 */
#include "MonitorUI/Settings/OllamaStartupSettings.h"

#include "MonitorModel/Settings/AIModelsPageActions.h"
#include "MonitorUI/Controls/AppButton.h"
#include "MonitorUI/Settings/SettingsControls.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"

namespace vorbel {

namespace {

const Theme::Colors& dark() { return Theme::colors(ColorScheme::dark); }

// A Show or How to Change button whose chevron points up while open.
View disclosureButton(const std::string& title, const std::string& stop, const State<bool>& isOpen) {
  // The open flag is read for drawing, but the toggle reads the state again when pressed, so it
  // flips what is current then and not what was last drawn.
  const bool open = isOpen.get();
  const auto toggle = [isOpen] { isOpen.set(!isOpen.get()); };
  View button(AppButton(title, AppButton::Size::regular, AppButton::Role::plain, std::nullopt, "chevron.down", open, false,
                        false, toggle));
  // The spoken value tells open from closed, since a title such as "How to Change" stays the same
  // in both. The toggle is also handed to the focus stop.
  return settingsFocus(button, stop, SettingsFocusStop::Zone::page, 12, toggle).accessibilityValue(open ? "Open" : "Closed");
}

// The command wraps over as many lines as it needs instead of being cut, since the user has to be
// able to read it whole. The copy button takes its own spoken label, because a row can hold two of
// them.
View commandLine(const std::string& command, const std::string& copyID, const std::string& spoken) {
  return HStack(VerticalAlignment::center, 8,
                {Text(command)
                     .font(Font::system(13, FontWeight::regular, FontDesign::monospaced))
                     .foregroundStyle(dark().text1)
                     .fixedSize(false, true)
                     .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()}),
                 View(SettingsCopyButton{command, copyID}).accessibilityLabel(spoken)});
}

}  // namespace

// The placeholder for a missing reading is replaced by words when spoken; other values are spoken
// as they are.
std::string HowToChangeRow::spokenValue(const std::string& value) {
  return value == StatFormat::missing ? "Not read yet" : value;
}

View HowToChangeRow::body(BodyContext& cx) const {
  const auto& c = dark();
  // Each row starts closed and remembers its own state, so several panels can be open at once.
  const State<bool> isOpen = cx.state(false);
  ViewList texts{Text(title).font(Font::system(16, FontWeight::semibold)).foregroundStyle(c.text1),
                 Text(subtitle).font(Font::system(13)).foregroundStyle(c.text3).fixedSize(false, true)};
  // A row without a command gets no button and is a plain title and value.
  if (command) texts.push_back(disclosureButton("How to Change", id + ".how", isOpen));
  // A long value is cut in the middle of its one line, which keeps its start and end visible; the
  // accessibility label still carries all of it.
  View shown = Text(value)
                   .font(Font::system(16, FontWeight::semibold, isCode ? FontDesign::monospaced : FontDesign::normal))
                   .foregroundStyle(isMissing ? c.text3Low : c.text1)
                   .lineLimit(1)
                   .truncationMode(TruncationMode::middle)
                   .accessibilityLabel(spokenValue(value));
  ViewList parts{HStack(VerticalAlignment::center, 12,
                        {VStack(HorizontalAlignment::leading, 2, std::move(texts))
                             .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()}),
                         shown})
                     .padding(EdgeInsets{6, 16, 6, 16})};
  // The command is tested again before it is dereferenced: the open state can outlast a command
  // that has since gone.
  if (command && isOpen.get()) {
    ViewList panel{commandLine(*command, id + ".copy", "Copy the command")};
    // The undo command is optional and gets its own copy id, so the two copy buttons in one panel
    // stay distinct.
    if (undo) {
      panel.push_back(Text("To undo it:").font(Font::system(13)).foregroundStyle(c.text2));
      panel.push_back(commandLine(*undo, id + ".copyUndo", "Copy the undo command"));
    }
    panel.push_back(Text(note).font(Font::system(13)).foregroundStyle(c.text2).fixedSize(false, true));
    parts.push_back(VStack(HorizontalAlignment::leading, 8, std::move(panel))
                        .padding(12)
                        .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()})
                        .background(ShapeStyle(c.chartWell), RoundedRectangle(10))
                        .overlay(RoundedRectangle(10).strokeBorder(c.cardBorder, 0.5))
                        .padding(EdgeInsets{0, 16, 14, 16}));
  }
  return ringedRow(VStack(HorizontalAlignment::leading, 0, std::move(parts)), id);
}

// Fills the row by position, so the order must match HowToChangeRow's fields. The prefix before
// the setting's id makes the row id, from which the button and copy ids are built with ".how" and
// ".copy". The empty optional is the undo command: these rows offer none.
HowToChangeRow OllamaStartupSettings::row(const OllamaSettingRow& setting) {
  return {std::string(AIModelsPageActions::ollamaSettingPrefix) + std::string(setting.id()),
          setting.title,
          setting.subtitle,
          setting.value,
          setting.command,
          std::nullopt,
          std::string(OllamaSettingRow::note),
          setting.isMissing,
          setting.isCode};
}

View OllamaStartupSettings::body(BodyContext& cx) const {
  const auto& c = dark();
  SettingsNavigation* navigation = cx.environment().get<SettingsNavigationKey>();
  // Without a navigation in the environment nothing is ringed, and the block can still be opened
  // by its button.
  const std::optional<std::string> ringed = navigation ? navigation->ringed() : std::nullopt;
  // A search pick on one of the rows opens the block; nothing here closes it again.
  const State<bool> isOpen = cx.state(AIModelsPageActions::opensStartupSettings(ringed));
  ViewList header{VStack(HorizontalAlignment::leading, 2,
                         {Text(std::string(OllamaSettingRow::groupTitle))
                              .font(Font::system(17, FontWeight::semibold))
                              .foregroundStyle(c.text1)
                              .accessibilityAddTraits(AccessibilityTrait::isHeader),
                          Text(std::string(OllamaSettingRow::groupSubtitle))
                              .font(Font::system(13))
                              .foregroundStyle(c.text3)
                              .fixedSize(false, true)})
                      .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()})};
  // The count is left out entirely when the model has none.
  if (model.ollamaSettingsCount) {
    header.push_back(Text(*model.ollamaSettingsCount).font(Font::system(14, FontWeight::medium)).foregroundStyle(c.text2));
  }
  header.push_back(disclosureButton(isOpen.get() ? "Hide" : "Show", "ollamaSettings.toggle", isOpen));
  ViewList parts{HStack(VerticalAlignment::center, 12, std::move(header))};
  if (isOpen.get()) {
    ViewList rows;
    for (const OllamaSettingRow& setting : model.ollamaSettings) {
      // The setting's own id ties a row's open state to that setting and not to its place in the
      // list, should the rows change.
      rows.push_back(View(row(setting)).id(ViewId(std::string(setting.id()))));
    }
    parts.push_back(SettingsGroup(std::nullopt, std::nullopt, std::move(rows)));
  }
  // Only ever opens: when the ring moves on to a row elsewhere, the block stays as the user has
  // it.
  return VStack(HorizontalAlignment::leading, 8, std::move(parts))
      .onChange(ringed, std::function<void(const std::optional<std::string>&, const std::optional<std::string>&)>(
                            [isOpen](const auto&, const auto& next) {
                              if (AIModelsPageActions::opensStartupSettings(next)) isOpen.set(true);
                            }));
}

}  // namespace vorbel
