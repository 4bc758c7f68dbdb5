/*
 * Builds the dropdown's footer from a status text or update button, a feedback button and the row
 * of commands. The body arranges the same pieces in a wide and a narrow form and leaves the choice
 * to the width available. Nothing is stored here: what is shown follows from the view's fields,
 * and each press goes to a callback from the actions.
 */
#include "Vorbel/Dropdown/DropdownFooter.h"

#include "MonitorUI/Controls/AppButton.h"
#include "MonitorUI/Controls/KeyboardStop.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Image.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

namespace vorbel {

namespace {

using Size = AppButton::Size;
using Role = AppButton::Role;

// Each is a stop of the keyboard's Tab walk, named by its title.
View compactButton(std::string title, Role role, std::optional<std::string> symbol, bool isOn,
                   std::function<void()> action) {
  // Copied before the call, since the title is moved into the button and the order in which the
  // arguments are evaluated is not fixed.
  std::string id = title;
  return keyboardStop(
      View(AppButton(std::move(title), Size::compact, role, std::move(symbol), std::nullopt, false, isOn, false,
                     std::move(action))),
      std::move(id));
}

// The footer takes the dark palette whatever the system's scheme, as the panel behind it is always
// dark.
const Theme::Colors& dark() { return Theme::colors(ColorScheme::dark); }

constexpr double kNarrowSpacing = 6;

}  // namespace

View FloatingPanelLayoutMenu::body() const {
  std::vector<MenuItem> items;
  for (const FloatingPanelLayoutChoice& layout : layouts) {
    MenuItem item;
    item.title = layout.name;
    item.checked = layout.isActive;
    // The callback and the id are copied into the item, because its action can run after this view
    // and the loop's `layout` are gone.
    item.action = [pick = pick, id = layout.id] {
      if (pick) pick(id);
    };
    items.push_back(std::move(item));
  }
  // The content shape is a plain rectangle, so the corners cut off by the rounded background still
  // take clicks.
  View label = Image::systemName("chevron.down")
                   .font(Font::system(12, FontWeight::semibold))
                   .foregroundStyle(Color::white().withOpacity(0.9))
                   .padding(Edge::horizontal, 6)
                   .frame(FixedFrame{.height = 24})
                   .background(ShapeStyle(dark().button), RoundedRectangle(6))
                   .contentShape(Rectangle());
  // A stop of the Tab walk like the buttons beside it: Space or Return shows the menu.
  return keyboardStop(Menu(std::move(label), std::move(items)).buttonStyle(ButtonStyle::plain).fixedSize(),
                      "Floating panel layouts")
      .help("Floating panel layouts")
      .accessibilityLabel("Floating panel layouts");
}

// A ready update takes the place of the note about the graphs. With readyUpdate "2.1" the button
// reads "Update 2.1 Ready".
View DropdownFooter::statusColumn() const {
  View content;
  if (readyUpdate) {
    content = compactButton("Update " + *readyUpdate + " Ready", Role::plain, "arrow.down.circle.fill", false,
                            actions.showUpdate)
                  .fixedSize()
                  .help("Update " + *readyUpdate + " is ready");
  } else {
    content = Text("Graphs: last 5 min").font(Font::system(12)).foregroundStyle(dark().text3).lineLimit(1);
  }
  return VStack(HorizontalAlignment::leading, 6, {content});
}

// The fixed size keeps the label at its ideal width when the row gets tight.
View DropdownFooter::feedbackButton() const {
  return compactButton("Send Feedback\u2026", Role::quiet, std::nullopt, false, actions.sendFeedback)
      .fixedSize()
      .help("Email the Vorbel team. Nothing is sent until you press Send in your mail app.");
}

View DropdownFooter::commandRow(double spacing) const {
  // The button is marked on while the floating panel is open, and its help text then offers to
  // close it.
  ViewList panel{compactButton("Floating Panel", Role::plain, std::nullopt, isFloatingPanelOpen, actions.showFloatingPanel)
                     .help(isFloatingPanelOpen ? "Close the floating panel" : "Open the floating panel")};
  // Without layouts there is nothing to choose, so the menu is left out. When present it sits 2
  // from its button, closer than the row's other spacing, so the two read as a pair.
  if (!panelLayouts.empty()) panel.push_back(View(FloatingPanelLayoutMenu{panelLayouts, actions.showFloatingPanelLayout}));
  // A local copy for the lambda to capture, so the press does not depend on this view still
  // existing.
  auto showDetail = actions.showDetail;
  return HStack(VerticalAlignment::center, spacing,
                {
                    compactButton("Details\u2026", Role::plain, std::nullopt, false,
                                  [showDetail] {
                                    // The action takes a machine, unlike the row's other commands,
                                    // so it is wrapped to pass this one. An absent callback makes
                                    // the press do nothing.
                                    if (showDetail) showDetail(MachineID::thisMac());
                                  }),
                    HStack(VerticalAlignment::center, 2, std::move(panel)),
                    compactButton("Settings\u2026", Role::plain, std::nullopt, false, actions.showSettings),
                    compactButton("Quit", Role::quiet, std::nullopt, false, actions.quit),
                })
      .fixedSize();
}

View DropdownFooter::body() const {
  // The spacer takes up the spare width, holding the status at the left and the buttons at the
  // right.
  View wide = HStack(VerticalAlignment::center, 8, {statusColumn(), Spacer(0), feedbackButton(), commandRow()});
  View narrow = VStack(HorizontalAlignment::leading, 6,
                       {
                           // Closer together, so the row keeps within the content's width
                           // also with the floating panel marked open.
                           commandRow(kNarrowSpacing)
                               .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::trailing()}),
                           HStack(VerticalAlignment::bottom, 8, {statusColumn(), Spacer(0), feedbackButton()}),
                       });
  // Only the width is judged. The wide form comes first so that it is preferred, and the two-line
  // form is the fallback; swapping them would change which one wins when both fit.
  return ViewThatFits(FitAxes::horizontal, {wide, narrow});
}

}  // namespace vorbel
