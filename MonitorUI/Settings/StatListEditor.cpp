/*
 * Draws an editable, ordered list of stats and turns clicks, keys, drags and accessibility actions
 * into callbacks. StatListEditor::body builds the cards from the values it was given; an edit
 * changes nothing here until the owner supplies new ones. The rows of one editor share a dragging
 * state: the handle sets it, RowDrop reads it to ask for moves, and the end of the drag clears it.
 * Each shown row also keeps whether its form choices are open, and works with the navigation so
 * that focus and Escape follow them as they open and close.
 */
#include "MonitorUI/Settings/StatListEditor.h"

#include "MonitorModel/Settings/StatListWords.h"
#include "MonitorUI/Settings/SettingsControls.h"
#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Image.h"
#include "Platform/ViewKit/Interaction.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

namespace vorbel {

namespace {

using Zone = SettingsFocusStop::Zone;
using Dragging = State<std::optional<std::string>>;

const Theme::Colors& dark() { return Theme::colors(ColorScheme::dark); }

// Shared by the pop-up and the plain form name, so the arrows after them line up from row to row.
constexpr double popUpWidth = 108;

// Takes all the width left over, which pushes the controls after it to the trailing edge. Without
// a note there is no second line at all, not an empty one.
View listName(const std::string& name, const std::optional<std::string>& note) {
  ViewList lines{Text(name).font(Font::system(16, FontWeight::semibold)).foregroundStyle(dark().text1).lineLimit(1)};
  if (note) {
    lines.push_back(Text(*note).font(Font::system(13)).foregroundStyle(dark().text3).lineLimit(2).fixedSize(false, true));
  }
  return VStack(HorizontalAlignment::leading, 1, std::move(lines))
      .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()});
}

// The same action goes to the button and to settingsFocus, so both routes do the same thing.
// Unlike iconButton this one is really disabled, which is why ShownRowView has to move the focus
// when an arrow turns off.
View moveButton(const std::string& label, const std::string& symbol, std::string stop, bool enabled,
                std::function<void()> action) {
  View face = View(SymbolSource::image(symbol))
                  .font(Font::system(14, FontWeight::bold))
                  .foregroundStyle(dark().text1)
                  .frame(FixedFrame{.width = 36, .height = 44})
                  .background(ShapeStyle(dark().button), RoundedRectangle(10))
                  .contentShape(RoundedRectangle(10));
  return settingsFocus(Button(face, action).buttonStyle(ButtonStyle::plain), std::move(stop), Zone::page, 10, action)
      .disabled(!enabled)
      .opacity(enabled ? 1 : 0.4)
      .accessibilityLabel(label)
      .help(label);
}

// Never disabled, so Tab still reaches an unavailable one; it then does nothing.
View iconButton(const std::string& symbol, const std::string& label, std::string stop, bool isEnabled,
                std::function<void()> action) {
  // The guard sits in the action itself because the button stays enabled; both the button and
  // settingsFocus get this guarded version.
  const auto run = [isEnabled, action] {
    if (isEnabled && action) action();
  };
  View face = View(SymbolSource::image(symbol))
                  .font(Font::system(20, FontWeight::semibold))
                  .foregroundStyle(dark().text1)
                  .frame(FixedFrame{.width = 44, .height = 44})
                  .contentShape(Rectangle());
  return settingsFocus(Button(face, run).buttonStyle(ButtonStyle::plain), std::move(stop), Zone::page, 10, run)
      .opacity(isEnabled ? 1 : 0.4)
      .accessibilityLabel(label)
      .accessibilityValue(isEnabled ? "" : "Unavailable")
      .help(label);
}

// Draws only the closed face and its toggle. The choices are drawn by the row underneath, so
// isOpen changes nothing here but the accessibility hint.
View popUp(std::string id, const std::string& label, const std::string& selectedTitle, bool isOpen,
           std::function<void()> toggle) {
  const auto& c = dark();
  View face = HStack(VerticalAlignment::center, 4,
                     {Text(selectedTitle)
                          .font(Font::system(16, FontWeight::semibold))
                          .lineLimit(1)
                          .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()}),
                      Image::systemName("chevron.up.chevron.down").font(Font::system(11, FontWeight::bold)).accessibilityHidden()})
                  .foregroundStyle(c.text1)
                  .padding(Edge::horizontal, 10)
                  .frame(FixedFrame{.width = popUpWidth, .height = 44})
                  .background(ShapeStyle(c.button), RoundedRectangle(12))
                  .contentShape(RoundedRectangle(12));
  return settingsFocus(Button(face, toggle).buttonStyle(ButtonStyle::plain), std::move(id), Zone::page, 12, toggle)
      .accessibilityLabel(label)
      .accessibilityValue(selectedTitle)
      .accessibilityHint(isOpen ? "Closes the choices" : "Shows the choices");
}

// Reorders while the drag is still under way, not at the drop. With rows A, B, C, dragging A over
// B calls moveTo(A, B) at once, and the owner's new order is drawn under the pointer. Letting go
// then only ends the drag, as the order is already in place.
class RowDrop final : public DropDelegate {
 public:
  RowDrop(std::string id, Dragging dragging, std::function<void(const std::string&, const std::string&)> moveTo)
      : id_(std::move(id)), dragging_(std::move(dragging)), moveTo_(std::move(moveTo)) {}

  bool validateDrop(const DropInfo& info) override {
    // The type alone is not enough: a drag begun in another editor carries the same type but
    // leaves this editor's dragging state empty, so it is refused.
    return dragging_.get().has_value() && info.hasItemsConforming({statRowType});
  }
  void dropEntered(const DropInfo&) override {
    const auto& dragged = dragging_.get();
    // A row entering itself is skipped, as happens when the drag starts or when the reordered row
    // lands under the pointer.
    if (dragged && *dragged != id_ && moveTo_) moveTo_(*dragged, id_);
  }
  std::optional<DropOperation> dropUpdated(const DropInfo&) override { return DropOperation::move; }
  bool performDrop(const DropInfo&) override {
    dragging_.set(std::nullopt);
    return true;
  }

 private:
  std::string id_;
  Dragging dragging_;
  std::function<void(const std::string&, const std::string&)> moveTo_;
};

// One shown row; its only state is whether its form choices are open.
struct ShownRowView {
  StatListShownRow row;
  std::string stopPrefix;
  StatListActions actions;
  // The id of the row being dragged, shared by all rows of the editor; empty when none is.
  Dragging dragging;
  // When false, the row has no drag or drop, and focus on one of its choices is enough to show
  // them open.
  bool dragEnabled = true;

  View body(BodyContext& cx) const {
    const auto& c = dark();
    // Can be null when no navigation was put in the environment, so each use below checks it.
    SettingsNavigation* navigation = cx.environment().get<SettingsNavigationKey>();
    const State<bool> choosing = cx.state(false);
    // The choice to focus once the choices are on screen (a request before would find no taker).
    const State<std::optional<std::string>> pendingFocus = cx.state(std::optional<std::string>());
    // The stop names build on one another. With prefix "bar" and row "cpu", the arrows are
    // "bar.cpu.up" and "bar.cpu.down", the pop-up is "bar.cpu.form", and its choice "graph" is
    // "bar.cpu.form.graph".
    const std::string base = stopPrefix + "." + row.id;
    const std::string formStop = base + ".form";
    // Points into row.form and is null when there is no form or just a single named one. It is for
    // use during this call; the closure that outlives it takes a copy.
    const auto* choice = row.form ? std::get_if<StatListChoice>(&*row.form) : nullptr;
    // The added dot matters: focus on the pop-up itself, "bar.cpu.form", must not count as focus
    // on a choice.
    const bool focusOnChoice = navigation && navigation->focused() && navigation->focused()->starts_with(formStop + ".");
    const bool isOpen = choosing.get() || (!dragEnabled && focusOnChoice);

    // Tells its caller whether there was anything to close. Focus goes back to the pop-up because
    // the choice that may hold it is about to leave the screen. Choices shown only through focus
    // leave choosing false, so for them this does nothing and returns false.
    const auto close = [choosing, navigation, formStop] {
      if (!choosing.get()) return false;
      choosing.set(false);
      if (navigation) navigation->focus(formStop);
      return true;
    };

    View handle = Image::systemName("line.3.horizontal")
                      .font(Font::system(16, FontWeight::semibold))
                      .foregroundStyle(c.text2)
                      .frame(FixedFrame{.width = 20, .height = 44})
                      .contentShape(Rectangle())
                      .accessibilityIdentifier(base + ".handle")
                      .accessibilityHidden();
    if (dragEnabled) {
      const Dragging drag = dragging;
      const std::string id = row.id;
      // Only the handle starts a drag, though the whole row accepts a drop. The item carries the
      // id, while the shared state is what RowDrop reads.
      handle = handle.onDrag(DragSource{[id] { return std::vector<DragItem>{{statRowType, id}}; },
                                        [drag, id] { drag.set(id); }, [drag] { drag.set(std::nullopt); }});
    }
    ViewList line{handle, listName(row.name, row.note)};
    if (choice) {
      std::string selectedTitle;
      // If no option matches the selected id, the title stays empty and the pop-up shows no text.
      for (const auto& option : choice->options) {
        if (option.id == choice->selected) {
          selectedTitle = option.title;
          break;
        }
      }
      // Copied because the toggle can run after this body has returned, when choice may no longer
      // point at anything.
      const StatListChoice options = *choice;
      line.push_back(popUp(formStop, row.name + " form", selectedTitle, isOpen, [choosing, close, options, pendingFocus, formStop] {
        if (choosing.get()) {
          close();
          return;
        }
        // With no options there is nothing to open, and front() below needs at least one.
        if (options.options.empty()) return;
        choosing.set(true);
        // Focus goes to the selected option, or to the first if the selected id is not in the
        // list. For options "text" and "graph" with "graph" selected, the target is "graph"; with
        // an unknown id selected, it is "text".
        std::string target = options.options.front().id;
        for (const auto& option : options.options) {
          if (option.id == options.selected) target = option.id;
        }
        // Only noted here; the choices' onAppear carries it out.
        pendingFocus.set(formStop + "." + target);
      }));
    } else if (row.form) {
      // The variant has two alternatives and the choice was ruled out above, so this get cannot
      // throw.
      line.push_back(Text(std::get<std::string>(*row.form))
                         .font(Font::system(14))
                         .foregroundStyle(c.text2)
                         .lineLimit(1)
                         .padding(Edge::horizontal, 10)
                         .frame(FixedFrame{.width = popUpWidth, .alignment = Alignment::leading()}));
    }
    // The callbacks and the id are copied out so that the closures below do not depend on this row
    // value staying alive.
    const auto move = actions.move;
    const auto remove = actions.remove;
    const std::string id = row.id;
    // The step is relative: -1 asks for one place up and 1 for one place down. Working out the new
    // order is left to the owner.
    line.push_back(moveButton(std::string(StatListWords::moveUp), "chevron.up", base + ".up", row.canMoveUp,
                              [move, id] { if (move) move(id, -1); }));
    line.push_back(moveButton(std::string(StatListWords::moveDown), "chevron.down", base + ".down", row.canMoveDown,
                              [move, id] { if (move) move(id, 1); }));
    line.push_back(iconButton("minus.circle", StatListWords::remove(row.name), base + ".remove", true,
                              [remove, id] { if (remove) remove(id); }));
    ViewList parts{HStack(VerticalAlignment::center, 6, std::move(line)).frame(FlexibleFrame{.minHeight = 52})};
    // Both tests are needed: the open state stays with the row's id, so it can still be true after
    // new values have replaced the choice with a single form.
    if (isOpen && choice) {
      ViewList buttons;
      const auto setForm = actions.setForm;
      for (const auto& option : choice->options) {
        const std::string optionID = option.id;
        buttons.push_back(ChoiceButton(formStop + "." + optionID, option.title, option.id == choice->selected, 108,
                                            [setForm, id, optionID, close] {
                                              // The new form is reported first, then the choices
                                              // close and focus returns to the pop-up. Picking the
                                              // form already selected is reported too.
                                              if (setForm) setForm(id, optionID);
                                              close();
                                            })
                              .id(ViewId(optionID)));
      }
      parts.push_back(HStack(VerticalAlignment::center, 4, std::move(buttons))
                          .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::trailing()})
                          .padding(Edge::bottom, 8)
                          .accessibilityElement(AccessibilityChildBehavior::contain)
                          .accessibilityLabel(row.name + " form")
                          .onAppear([navigation, pendingFocus] {
                            // Empty when the choices were shown by focus alone; focus is then
                            // already on one of them. A request is cleared once used, so a later
                            // appearance does not pull focus back.
                            if (!pendingFocus.get()) return;
                            if (navigation) navigation->focus(*pendingFocus.get());
                            pendingFocus.set(std::nullopt);
                          }));
    }
    View view = VStack(HorizontalAlignment::leading, 0, std::move(parts)).padding(EdgeInsets{0, 12, 0, 6});
    if (dragEnabled) {
      // The whole row is the target, and its own id is what moveTo receives as the place to go.
      view = view.onDrop({statRowType}, std::make_shared<RowDrop>(row.id, dragging, actions.moveTo));
    }
    view = ringedRow(view, row.ringID).accessibilityElement(AccessibilityChildBehavior::contain).accessibilityLabel(row.name);
    // Offered only while the move is possible, so assistive technology does not list a move that
    // would do nothing.
    if (row.canMoveUp) view = view.accessibilityAction(std::string(StatListWords::moveUp), [move, id] { if (move) move(id, -1); });
    if (row.canMoveDown) view = view.accessibilityAction(std::string(StatListWords::moveDown), [move, id] { if (move) move(id, 1); });
    // Escape closes open choices first; a move that disables the focused arrow hands focus to the other.
    const bool up = row.canMoveUp;
    const bool down = row.canMoveDown;
    // Opening registers close under the pop-up's stop name, and closing registers null under the
    // same name, so Escape reaches this row only while its choices are open. The arrow handlers
    // act only on a change to off with that arrow focused: when "bar.cpu" reaches the top, focus
    // on "bar.cpu.up" goes to "bar.cpu.down", ready for the way back.
    return view
        .onChange(choosing.get(),
                  std::function<void(const bool&, const bool&)>([navigation, formStop, close](const bool&, const bool& open) {
                    if (!navigation) return;
                    if (open) {
                      navigation->onEscape(formStop, SettingsNavigation::EscapeStep::list, close);
                    } else {
                      navigation->onEscape(formStop, SettingsNavigation::EscapeStep::list, nullptr);
                    }
                  }))
        .onChange(up, std::function<void(const bool&, const bool&)>([navigation, base](const bool&, const bool& now) {
                    if (!now && navigation && navigation->focused() == base + ".up") navigation->focus(base + ".down");
                  }))
        .onChange(down, std::function<void(const bool&, const bool&)>([navigation, base](const bool&, const bool& now) {
                    if (!now && navigation && navigation->focused() == base + ".down") navigation->focus(base + ".up");
                  }))
        .onDisappear([navigation, formStop] {
          // A row can be removed while its choices are open. The change handler would not run
          // then, and the navigation would keep a handler for a row that is gone.
          if (navigation) navigation->onEscape(formStop, SettingsNavigation::EscapeStep::list, nullptr);
        });
  }
};

// One stat that can be added, with the caller's sample between its name and the Add button.
View notShownRow(const StatListNotShownRow& row, const std::string& stopPrefix, const StatListActions& actions,
                 View sample) {
  // The reason a stat is blocked takes the place of its description, since the note has room for
  // one of them. An empty description gives no note line.
  std::optional<std::string> note = row.blocked;
  if (!note && !row.about.empty()) note = row.about;
  const auto add = actions.add;
  const std::string id = row.id;
  // The name's inset of 26 equals a shown row's handle of 20 plus the spacing of 6, so names start
  // at the same place in both cards.
  return ringedRow(HStack(VerticalAlignment::center, 6,
                          {listName(row.name, note).padding(Edge::leading, 26), std::move(sample),
                           iconButton("plus.circle", StatListWords::add(row.name), stopPrefix + "." + row.id + ".add",
                                      !row.blocked.has_value(), [add, id] { if (add) add(id); })})
                       .padding(EdgeInsets{0, 12, 0, 6})
                       .frame(FlexibleFrame{.minHeight = 48}),
                   row.ringID)
      .accessibilityElement(AccessibilityChildBehavior::contain)
      .accessibilityLabel(row.name);
}

}  // namespace

View StatListEditor::body(BodyContext& cx) const {
  const auto& c = dark();
  // Made once here and handed to every row; a state of its own in each row would not tell the drop
  // target what is being dragged.
  const Dragging dragging = cx.state(std::optional<std::string>());
  // Rows keep their identity by id: a row moved up or down is the same view at its new place, so
  // its state carries over and it can hand the focus from an arrow that turns off to the other.
  std::vector<std::pair<ViewId, View>> shownItems;
  // Keeps the card from being blank when every stat has been removed.
  if (shown.empty()) {
    shownItems.emplace_back(ViewId("empty"),
                            Text(emptyLine)
                                .font(Font::system(16))
                                .foregroundStyle(c.text2)
                                .padding(EdgeInsets{6, 16, 6, 16})
                                .frame(FlexibleFrame{.maxWidth = kInfinity, .minHeight = 52, .alignment = Alignment::leading()}));
  }
  for (const StatListShownRow& row : shown) {
    shownItems.emplace_back(ViewId(row.id), View(ShownRowView{row, stopPrefix, actions, dragging, dragEnabled}));
  }
  ViewList shownPart{SettingsGroup(std::string(StatListWords::shown), std::string(StatListWords::shownHelp),
                                   std::move(shownItems))};
  if (shownNote) {
    shownPart.push_back(Text(*shownNote)
                            .font(Font::system(13))
                            .foregroundStyle(c.text3)
                            .accessibilityAddTraits(AccessibilityTrait::updatesFrequently));
  }
  ViewList parts{VStack(HorizontalAlignment::leading, 8, std::move(shownPart))};
  if (!groups.empty()) {
    // Titles and rows go into one flat list, so group titles serve as ids next to row ids and need
    // to be distinct from them. A title's inset of 38 is the rows' 12 plus the name's 26.
    ViewList items;
    for (const StatListGroup& group : groups) {
      items.push_back(Text(group.title)
                          .font(Font::system(13, FontWeight::semibold))
                          .foregroundStyle(c.text3)
                          .accessibilityAddTraits(AccessibilityTrait::isHeader)
                          .padding(EdgeInsets{6, 38, 6, 0})
                          .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()})
                          .id(ViewId(group.title)));
      for (const StatListNotShownRow& row : group.rows) {
        // Without a sample callback the place is filled by an empty view, and the row keeps its
        // layout.
        items.push_back(notShownRow(row, stopPrefix, actions, sample ? sample(row.id) : View()).id(ViewId(row.id)));
      }
    }
    parts.push_back(SettingsGroup(std::string(StatListWords::notShown), std::string(StatListWords::notShownHelp),
                                  std::move(items)));
  }
  if (reset) {
    // Copied so that the button's closure has its own flags and callbacks after this body returns.
    const StatListReset r = *reset;
    ViewList buttons{SettingsButton({std::string(StatListWords::reset), r.id, "arrow.counterclockwise", false, false,
                                     [r] {
                                       // The button is only dimmed when there is nothing to reset,
                                       // not disabled, so the press itself has to check. An empty
                                       // callback is skipped as well.
                                       if (r.canReset && r.reset) r.reset();
                                     }})
                         .opacity(r.canReset ? 1 : 0.4)
                         .accessibilityHint(r.canReset ? "" : std::string(StatListWords::nothingToReset))};
    // Undo, in contrast, is absent until there is something to undo, so its callback needs no
    // check of canUndo.
    if (r.canUndo) {
      buttons.push_back(SettingsButton({std::string(StatListWords::undo), r.undoID, "arrow.uturn.backward", false, false, r.undo}));
    }
    parts.push_back(ringedRow(HStack(VerticalAlignment::center, 6, std::move(buttons)), r.id)
                        .accessibilityElement(AccessibilityChildBehavior::contain));
  }
  return VStack(HorizontalAlignment::leading, 28, std::move(parts));
}

}  // namespace vorbel
