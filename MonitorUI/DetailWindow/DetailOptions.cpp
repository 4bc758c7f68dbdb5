/*
 * Draws the view options button and the popover it opens. The popover keeps no settings: its
 * controls are bindings that read and write the shared DetailSelection. The command to edit the
 * layout ties the two together: it sets the editing flag and closes the popover, and the button,
 * which reads the flag, then becomes Done until editing ends. For an image, both leave out their
 * button actions and give only the look.
 */
#include "MonitorUI/DetailWindow/DetailOptions.h"

#include "MonitorUI/Controls/KeyboardStop.h"
#include "MonitorUI/DetailWindow/DetailChartSizeControl.h"
#include "MonitorUI/DetailWindow/DetailEnvironment.h"
#include "MonitorUI/DetailWindow/DetailTheme.h"
#include "MonitorUI/DetailWindow/DetailTileEdits.h"
#include "MonitorUI/DetailWindow/HistoryRangePicker.h"
#include "MonitorUI/DetailWindow/MachineSwitch.h"
#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Interaction.h"
#include "Platform/ViewKit/Animation/Transaction.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

#include <limits>

namespace vorbel {

namespace {

namespace S = Theme::Spacing;

// The options button and the Done it turns into are one stop, so the focus stays on it.
const std::string optionsStop = "View options";

// The title is marked as a header, so a screen reader can step from one option to the next.
View optionRow(const std::string& title, View control, const Theme::Colors& c) {
  return VStack(HorizontalAlignment::leading, S::optionsRowTitleGap,
                {Text(title)
                     .font(Font::system(13, FontWeight::semibold))
                     .foregroundStyle(c.text2)
                     .accessibilityAddTraits(AccessibilityTrait::isHeader),
                 control});
}

// Plain data for one line of the popover, so the list can be put together first, depending on the
// state of the layout, and drawn afterwards by one function.
struct Command {
  std::string title, symbol;
  std::optional<std::string> note;
  bool enabled = true;
  std::function<void()> action;
};

// The colour of a disabled command belongs to the label, so the drawn form shows it too, although
// it returns before the button is made.
View command(const Command& cmd, bool drawn, const Theme::Colors& c) {
  ViewList parts{SymbolSource::image(cmd.symbol)
                     .font(Font::system(13, FontWeight::semibold))
                     .frame(FixedFrame{.width = S::optionsCommandIconWidth})
                     .accessibilityHidden(),
                 Text(cmd.title).font(Font::system(13, FontWeight::semibold))};
  if (cmd.note) parts.push_back(Text(*cmd.note).font(Font::system(12, FontWeight::medium)).foregroundStyle(c.text3));
  View label = HStack(VerticalAlignment::center, S::optionsCommandIconGap, std::move(parts))
                   .foregroundStyle(cmd.enabled ? c.text1 : c.text3)
                   .padding(Edge::horizontal, S::optionsCommandPaddingX)
                   .frame(FlexibleFrame{.maxWidth = std::numeric_limits<double>::infinity(), .minHeight = 28,
                                        .alignment = Alignment::leading()})
                   .contentShape(Rectangle());
  if (drawn) return label;
  // Disabling is applied outside the keyboard stop, so it covers the stop as well as the button.
  // The title doubles as the stop's name.
  return keyboardStop(Button(label, cmd.action).buttonStyle(ButtonStyle::plain), cmd.title).disabled(!cmd.enabled);
}

// Shared by the options button and Done, in the window and in an image, so the track colour and
// hairline border are the same in each; only the shape differs.
View roundLook(View label, const Shape& shape, ColorScheme scheme, const Theme::Colors& c) {
  return label.background(ShapeStyle(Theme::segmentTrack(scheme)), shape).overlay(shape.strokeBorder(c.cardBorder, 0.5));
}

}  // namespace

View DetailOptionsPopover::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const Theme::Colors& c = Theme::colors(env);
  const std::shared_ptr<DetailSelection> s = selection;
  const DismissAction dismiss = env.get<DismissActionKey>();
  // Compares the layouts themselves, so one that the user has moved back by hand to the standard
  // also counts as standard, and Reset is then disabled with a note.
  const bool isStandard = s->layout() == DetailLayout::standard();
  // Editing closes the popover to leave the charts free. Reset does not dismiss it, so the command
  // to undo can appear in the same list. The actions hold the selection by shared pointer, since
  // they run after body has returned.
  std::vector<Command> commands{
      {"Edit layout", "rectangle.3.group", std::nullopt, true,
       [s, dismiss] {
         withAnimation(detailSpring(), [&] { s->setIsEditingLayout(true); });
         dismiss();
       }},
      {"Reset layout", "arrow.counterclockwise",
       isStandard ? std::optional<std::string>("Already the standard layout") : std::nullopt, !isStandard,
       [s] { withAnimation(detailSpring(), [&] { s->resetLayout(); }); }}};
  // Offered only while the selection still has the layout from before a reset, and added last so
  // the commands above keep their places.
  if (s->layoutBeforeReset())
    commands.push_back({"Undo reset", "arrow.uturn.backward", "Back to your layout", true, 
                        [s] { withAnimation(detailSpring(), [&] { s->undoLayoutReset(); }); }});
  ViewList commandViews;
  for (const Command& cmd : commands) commandViews.push_back(command(cmd, drawn, c));

  ViewList rows;
  // With fewer than two machines there is nothing to switch between, so the row is left out.
  if (machines.size() >= 2)
    rows.push_back(optionRow("Machine",
                             MachineSwitch{machines, Binding<MachineID>([s] { return s->machine(); },
                                                                        [s](MachineID m) { s->setMachine(std::move(m)); })},
                             c));
  // Each binding passes a choice straight to the selection; there is no step to apply or cancel
  // it.
  rows.push_back(optionRow("Time",
                           HistoryRangePicker{Binding<HistoryRange>([s] { return s->range(); },
                                                                    [s](HistoryRange r) { s->setRange(r); }),
                                              drawn},
                           c));
  rows.push_back(optionRow("Chart size",
                           DetailChartSizeControl{Binding<DetailChartSize>([s] { return s->chartSize(); },
                                                                           [s](DetailChartSize v) { s->setChartSize(v); }),
                                                  drawn},
                           c));
  rows.push_back(Divider());
  rows.push_back(VStack(HorizontalAlignment::leading, S::optionsCommandGap, std::move(commandViews)));
  return VStack(HorizontalAlignment::leading, S::optionsRowGap, std::move(rows))
      .fixedSize()
      .padding(S::optionsPopoverPadding)
      .colorScheme(ColorScheme::dark);
}

View DetailOptionsButton::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const Theme::Colors& c = Theme::colors(env);
  const bool inWindow = env.get<DetailTilesScrollKey>();
  const std::shared_ptr<DetailSelection> s = selection;
  // Editing takes precedence: while it lasts, this branch returns in every case and the popover is
  // not attached.
  if (s->isEditingLayout()) {
    View label = HStack(VerticalAlignment::center, 5,
                        {SymbolSource::image("checkmark").font(Font::system(12, FontWeight::bold)).accessibilityHidden(),
                         Text("Done").font(Font::system(13, FontWeight::semibold))})
                     .foregroundStyle(c.text1)
                     .padding(Edge::horizontal, 12)
                     .frame(FixedFrame{.height = S::segmentHeight});
    // An image gets the same look without action, shortcut or keyboard stop.
    if (!inWindow) return roundLook(label, Capsule(RoundedCornerStyle::continuous), env.colorScheme, c);
    View done = keyboardStop(Button(roundLook(label, Capsule(RoundedCornerStyle::continuous), env.colorScheme, c),
                                    [s] {
                                      withAnimation(detailSpring(), [&] { s->setIsEditingLayout(false); });
                                      // Clears a drag that is still recorded, so that none
                                      // outlasts the editing it belongs to.
                                      s->setDrag(std::nullopt);
                                    })
                                 .buttonStyle(ButtonStyle::plain),
                             optionsStop)
                    .keyboardShortcut(KeyboardShortcut::defaultAction())
                    .help("Finish editing the layout");
    // The visible button already holds the default action's shortcut, so a second one answers the
    // cancel key. It is transparent and hidden from accessibility, which leaves a single Done to
    // see and to hear.
    View escape = Button("Done", [s] { s->setIsEditingLayout(false); })
                      .buttonStyle(ButtonStyle::plain)
                      .keyboardShortcut(KeyboardShortcut::cancelAction())
                      .opacity(0)
                      .accessibilityHidden();
    // The transparent button comes first and so lies beneath, leaving clicks to the visible one.
    return ZStack({escape, done});
  }
  View label = SymbolSource::image("slider.horizontal.3")
                   .font(Font::system(13, FontWeight::semibold))
                   .foregroundStyle(c.text1)
                   .frame(FixedFrame{S::optionsButtonSize, S::optionsButtonSize})
                   .contentShape(Circle());
  if (!inWindow) return roundLook(label, Circle(), env.colorScheme, c);
  // Whether the popover is open is this view's own state, not part of the selection, so it says
  // nothing about the layout or the settings.
  const State<bool> isOpen = cx.state<bool>(false);
  // A press flips the state, so it also closes an open popover. The popover has a binding to the
  // same state: when it closes by itself it writes false, and the next press opens it again. It is
  // told that it is not drawn, because images have returned above.
  return keyboardStop(Button(roundLook(label, Circle(), env.colorScheme, c), [isOpen] { isOpen.set(!*isOpen); })
                          .buttonStyle(ButtonStyle::plain),
                      optionsStop)
      .help("View options")
      .accessibilityLabel("View options")
      .popover(Binding<bool>([isOpen] { return *isOpen; }, [isOpen](bool open) { isOpen.set(open); }), Edge::bottom,
               DetailOptionsPopover{s, false});
}

}  // namespace vorbel
