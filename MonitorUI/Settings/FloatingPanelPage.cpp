/*
 * Builds the settings page for the floating panel's layouts: choosing, adding, renaming and
 * deleting them, the active one's look, and the cells it shows. What is drawn comes from a page
 * model made anew in each body call from the settings and this machine's board entry. Edits to the
 * layouts go back through changeFloatingPanelLayouts, while open lists and a name being typed stay
 * in view state. Handlers outlive the body call, so they capture copies of ids and values rather
 * than the model. Escape handlers are registered with the settings navigation while there is
 * something to close, and taken away when the page goes.
 */
#include "MonitorUI/Settings/FloatingPanelPage.h"

#include "MonitorModel/Settings/FloatingPanelPageModel.h"
#include "MonitorModel/Settings/LayoutRenaming.h"
#include "MonitorModel/Settings/SettingsEntry.h"
#include "MonitorUI/Controls/KeyboardStop.h"
#include "MonitorUI/Controls/SizeSlider.h"
#include "MonitorUI/Settings/SettingsControls.h"
#include "MonitorUI/Settings/StatListEditor.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/Base/Uuid.h"
#include "Platform/ViewKit/AdaptiveGrid.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Image.h"
#include "Platform/ViewKit/Interaction.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Layouts/FloatingPanelStarter.h"
#include "ZidedezUzar/Snapshot/StatName.h"

namespace vorbel {

namespace {

using Zone = SettingsFocusStop::Zone;

const Theme::Colors& dark() { return Theme::colors(ColorScheme::dark); }

using Change = std::function<void(FloatingPanelLayouts&)>;

// One change of the saved layouts, saved once.
std::function<void(Change)> changer(AppSettings* settings) {
  // Holds the bare settings pointer, so the settings must outlive the handlers that keep this
  // function. Callers pass changes that capture their locals by reference, which relies on the
  // change having run by the time changeFloatingPanelLayouts returns.
  return [settings](const Change& change) { settings->changeFloatingPanelLayouts(change); };
}

// Ties a control to one field of the active layout. The read asks the settings at the moment it is
// called instead of using a value from when the page was built. The write takes a setter of
// FloatingPanelLayouts, not of a single layout, so no layout id is passed along.
template <class T>
Binding<T> activeField(AppSettings* settings, T (*read)(const FloatingPanelLayout&),
                       void (FloatingPanelLayouts::*write)(T)) {
  return Binding<T>([settings, read] { return read(settings->floatingPanelLayouts().active()); },
                    [settings, write](T value) {
                      settings->changeFloatingPanelLayouts([&](FloatingPanelLayouts& l) { (l.*write)(value); });
                    });
}

// Used for the button's words only. The layout that is added takes its name from
// layoutName(starter), for the blank starter too.
std::string_view starterTitle(FloatingPanelStarter starter) {
  return starter == FloatingPanelStarter::blank ? "Blank" : layoutName(starter);
}

// Choices side by side as far as the width allows, at least 200 points each.
View choiceGrid(ViewList buttons) {
  return AdaptiveGrid(AdaptiveColumns{.minimumWidth = 200, .columnSpacing = 6, .rowSpacing = 6,
                                      .alignment = HorizontalAlignment::leading},
                      std::move(buttons));
}

View readAsOne(View list, std::string label) {
  return std::move(list).accessibilityElement(AccessibilityChildBehavior::contain).accessibilityLabel(std::move(label));
}

// Gives nothing for an id that names no cell, and callers then leave the layouts alone.
std::optional<FloatingPanelItem> cellOf(const std::string& id) { return FloatingPanelItem::fromID(id); }

}  // namespace

View FloatingPanelPage::body(BodyContext& cx) const {
  if (!settings || !board) return View();
  const auto& c = dark();
  SettingsNavigation* navigation = cx.environment().get<SettingsNavigationKey>();
  // The two lists start as the page's own choosing and startingFrom say, so a page can be made
  // with either one already open.
  const State<bool> listOpen = cx.state(choosing);
  const State<bool> startersOpen = cx.state(startingFrom);
  const State<LayoutRenaming> renaming = cx.state(LayoutRenaming());
  const MachineBoard current = board();
  const MachineEntry* entry = current.entry(MachineID::thisMac());
  // A snapshot counts only while the machine is live; an old one left on the entry is not used.
  const bool live = entry && entry->status == MachineStatus::live && entry->snapshot;
  // The chip is passed whenever there is an entry, the snapshot only when it is live. Both
  // pointers lead into `current`, which therefore has to stay around while the model is being
  // used.
  const FloatingPanelPageModel model(settings->floatingPanelLayouts(), entry ? &entry->info.chip : nullptr,
                                     live ? &*entry->snapshot : nullptr, settings->watchesOllama());
  const auto change = changer(settings);
  // A list that closes with the keys on one of its choices hands them back to the button
  // that opened it, so Tab goes on from there.
  const auto closeLists = [listOpen, startersOpen, navigation] {
    // Without a navigation nothing counts as focused, so focusIn is false and the focus calls
    // below never reach a null pointer.
    const std::optional<std::string> focused = navigation ? navigation->focused() : std::nullopt;
    const auto focusIn = [&focused](std::string_view choices) { return focused && focused->starts_with(choices); };
    // The focus is moved before the lists are marked closed, because these tests read the open
    // flags. With the keys on "floatingPanel.layout.abc" and the layouts open, they go to the
    // picker. With the keys anywhere else they stay where they are.
    if (listOpen.get() && focusIn("floatingPanel.layout.")) navigation->focus("floatingPanel.picker");
    if (startersOpen.get() && focusIn("floatingPanel.starter.")) navigation->focus("floatingPanel.new");
    listOpen.set(false);
    startersOpen.set(false);
  };
  // Copied for the handlers below: Duplicate, Delete and Reset act on the layout that was active
  // when this page was built.
  const std::string activeID = model.active.id;

  // Return and Escape take the focused name field away: the keys go back to Rename.
  const auto backToRename = [navigation] {
    if (navigation) navigation->focus("floatingPanel.renameButton");
  };

  // The layout row: the picker, the buttons, and what opens below them.
  View trailing;
  if (renaming->isEditing()) {
    // Typing changes only the draft in view state. The saved name stays as it was until the field
    // commits.
    const Binding<std::string> draft(
        [renaming] { return renaming->draft; },
        [renaming](std::string text) { renaming.modify([&](LayoutRenaming& r) { r.draft = std::move(text); }); });
    // The commit works on a copy that is stored back before the layouts change, so the editing
    // state is already up to date when the settings are written. When commit returns nothing, no
    // change is made. Otherwise the rename carries its own layout id and does not depend on which
    // layout is active by then.
    trailing = View(SettingsTextField{"floatingPanel.rename", "Layout name", draft, forPicture, true, [renaming, change] {
      LayoutRenaming next = renaming.get();
      const auto rename = next.commit();
      renaming.set(next);
      if (rename) change([&](FloatingPanelLayouts& l) { l.rename(rename->id, rename->name); });
    }}).onSubmit(backToRename);
  }
  View picker = HStack(VerticalAlignment::center, 8,
                       {Text(model.active.name).lineLimit(1),
                        Image::systemName(listOpen.get() ? "chevron.up" : "chevron.down")
                            .font(Font::system(12, FontWeight::bold))
                            .accessibilityHidden()})
                    .font(Font::system(16, FontWeight::semibold))
                    .foregroundStyle(c.text1)
                    .padding(Edge::horizontal, 14)
                    .frame(FlexibleFrame{.minWidth = 200, .maxWidth = 300, .minHeight = 44})
                    .background(ShapeStyle(c.button), RoundedRectangle(12))
                    .contentShape(RoundedRectangle(12));
  picker = settingsFocus(Button(picker,
                                [listOpen, startersOpen] {
                                  // A click on the picker shuts the starters, so the two lists
                                  // don't open on top of each other.
                                  startersOpen.set(false);
                                  listOpen.set(!listOpen.get());
                                })
                             .buttonStyle(ButtonStyle::plain),
                         "floatingPanel.picker", Zone::page, 12, [listOpen] { listOpen.set(!listOpen.get()); })
               .accessibilityLabel("Layout, " + model.active.name)
               .accessibilityHint(listOpen.get() ? "Closes the list" : "Opens the list of layouts");
  ViewList buttons{SettingsButton({"New", "floatingPanel.new", std::nullopt, false, false, [listOpen, startersOpen] {
                     // The same the other way round: the layouts close before the starters open or
                     // close.
                     listOpen.set(false);
                     startersOpen.set(!startersOpen.get());
                   }}),
                   SettingsButton({"Duplicate", "floatingPanel.duplicate", std::nullopt, false, false,
                                   [change, closeLists, activeID] {
                                     closeLists();
                                     // The new layout's id is made here and handed in, and the
                                     // source is named by id.
                                     change([&](FloatingPanelLayouts& l) { l.duplicate(activeID, Uuid::random().uuidString()); });
                                   }}),
                   SettingsButton({"Rename", "floatingPanel.renameButton", std::nullopt, false, false,
                                   [closeLists, renaming, active = model.active] {
                                     // The lists close first, then editing starts from a copy of
                                     // the active layout. Once isEditing() is true the name field
                                     // takes the picker's place in the row.
                                     closeLists();
                                     renaming.modify([&](LayoutRenaming& r) { r.start(active); });
                                   }})};
  // The model decides whether a layout may be deleted; when it may not, the button is left out
  // rather than shown disabled.
  if (model.canDelete) {
    buttons.push_back(SettingsButton({"Delete", "floatingPanel.delete", std::nullopt, false, false,
                                      [change, closeLists, activeID] {
                                        closeLists();
                                        change([&](FloatingPanelLayouts& l) { l.remove(activeID); });
                                      }}));
  }
  ViewList below{HStack(VerticalAlignment::center, 6, std::move(buttons)),
                 Text("Changes save to this layout right away.").font(Font::system(13)).foregroundStyle(c.text3)};
  // An undo that belongs to a reset is left out here, because the cell editor's reset row offers
  // it further down. The two places test the same flag in opposite ways, so one undo doesn't show
  // twice.
  if (model.undo && !model.undo->isReset) {
    below.push_back(HStack(VerticalAlignment::center, 12,
                           {Text(model.undo->words)
                                .font(Font::system(16, FontWeight::semibold))
                                .foregroundStyle(c.text2)
                                .lineLimit(1)
                                .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()}),
                            SettingsButton({"Undo", "floatingPanel.undo", "arrow.uturn.backward", false, false,
                                            [change] { change([](FloatingPanelLayouts& l) { l.undo(); }); }})})
                        .accessibilityElement(AccessibilityChildBehavior::contain));
  }
  if (listOpen.get()) {
    ViewList choices;
    for (const auto& layout : model.layouts) {
      const std::string id = layout.id;
      // The "floatingPanel.layout." prefix is the one closeLists looks for. If the two differed,
      // the focus would be lost with the closing list instead of returning to the picker.
      choices.push_back(ChoiceButton("floatingPanel.layout." + id, layout.title(), layout.isActive, 200,
                                     [change, closeLists, id] {
                                       // Closing comes before selecting, so the focus goes back
                                       // while the chosen button is still the focused one.
                                       closeLists();
                                       change([&](FloatingPanelLayouts& l) { l.select(id); });
                                     })
                            .id(ViewId(id)));
    }
    below.push_back(readAsOne(choiceGrid(std::move(choices)), "Layouts"));
  }
  if (startersOpen.get()) {
    ViewList starters;
    for (FloatingPanelStarter starter : allCases<FloatingPanelStarter>()) {
      // This prefix, too, has to match the one in closeLists, which sends the focus back to New.
      // Starters are never marked as chosen: they are templates to copy, not the state of a
      // layout.
      starters.push_back(ChoiceButton("floatingPanel.starter." + std::string(rawValue(starter)),
                                      std::string(starterTitle(starter)), false, 200,
                                      [change, closeLists, starter] {
                                        closeLists();
                                        change([&](FloatingPanelLayouts& l) {
                                          // The starter's items are given to a new layout under a
                                          // fresh random id, so picking the same starter twice
                                          // makes two separate layouts.
                                          l.add(items(starter), layoutName(starter), Uuid::random().uuidString());
                                        });
                                      }));
    }
    View caption = Text("Start from").font(Font::system(11, FontWeight::medium)).foregroundStyle(c.text3);
    below.push_back(readAsOne(VStack(HorizontalAlignment::leading, 6, {caption, choiceGrid(std::move(starters))}),
                              "Start from"));
  }
  const SettingsEntry& layoutEntry = SettingsEntry::floatingPanelLayout();
  // The picker is built even while renaming and simply not used; the row holds either it or the
  // name field.
  View layoutRow = SettingsRow(layoutEntry.id, std::nullopt, layoutEntry.title, layoutEntry.subtitle,
                               renaming->isEditing() ? trailing : picker, std::move(below));

  // The active layout's look.
  AppSettings* s = settings;
  // Shows the size as a whole percent, dropping any fraction, and writes it back as a
  // FloatingPanelSize.
  const Binding<int> percent(
      [s] { return static_cast<int>(s->floatingPanelLayouts().active().size.percent()); },
      [s](int value) { s->changeFloatingPanelLayouts([&](FloatingPanelLayouts& l) { l.setSize(FloatingPanelSize(value)); }); });
  const SettingsEntry& sizeEntry = SettingsEntry::floatingPanelSize();
  // The arrow keys and the slider share one binding and one step, so from 100 either way goes to
  // 110 or 90. The focus action is empty because the row has nothing to press; the arrows do the
  // work.
  View sizeRow = steppedByArrows(settingsFocus(SettingsRow(sizeEntry.id, std::nullopt, sizeEntry.title, sizeEntry.subtitle,
                                                           View(SizeSlider("Size", "textformat.size", percent,
                                                                           PercentRange{80, 200}, 10, false, forPicture))),
                                               sizeEntry.id, Zone::page, 0, [] {}),
                                 percent, 10);
  const auto choiceRow = [](const SettingsEntry& entry, View choice) {
    return SettingsRow(entry.id, std::nullopt, entry.title, entry.subtitle, std::move(choice));
  };
  // The type is spelled out in activeField<FloatingPanelShape> because it can't be deduced from a
  // lambda. The lambda must capture nothing, since it is turned into a plain function pointer. The
  // rows below follow the same pattern.
  View shapeRow = choiceRow(SettingsEntry::floatingPanelShape(),
                            ChoiceGroup<FloatingPanelShape>(
                                "Shape",
                                activeField<FloatingPanelShape>(
                                    s, [](const FloatingPanelLayout& l) { return l.shape; }, &FloatingPanelLayouts::setShape),
                                {{FloatingPanelShape::column, "Column"}, {FloatingPanelShape::row, "Row"}}, 68,
                                "floatingPanel.shape"));
  View labelsRow = choiceRow(SettingsEntry::floatingPanelLabels(),
                             ChoiceGroup<LabelMode>(
                                 "Labels",
                                 activeField<LabelMode>(
                                     s, [](const FloatingPanelLayout& l) { return l.labels; }, &FloatingPanelLayouts::setLabels),
                                 {{LabelMode::text, "Words"}, {LabelMode::icons, "Icons"}, {LabelMode::both, "Both"}}, 76,
                                 "floatingPanel.labels"));
  View heatRow = choiceRow(SettingsEntry::floatingPanelHeatFilter(),
                           ChoiceGroup<HeatFilter>(
                               "Heat filter",
                               activeField<HeatFilter>(
                                   s, [](const FloatingPanelLayout& l) { return l.heatFilter; },
                                   &FloatingPanelLayouts::setHeatFilter),
                               {{HeatFilter::all, "All"}, {HeatFilter::warmAndHot, "Warm and hot"}, {HeatFilter::hotOnly, "Hot only"}},
                               76, "floatingPanel.heatFilter"));
  const SettingsEntry& nameEntry = SettingsEntry::floatingPanelShowName();
  // A plain on or off field, so it uses a switch, bound to the active layout in the same way as
  // the choices above.
  View nameRow = SwitchRow({nameEntry.id, std::nullopt, nameEntry.title, nameEntry.subtitle, std::nullopt,
                            activeField<bool>(s, [](const FloatingPanelLayout& l) { return l.showsName; },
                                              &FloatingPanelLayouts::setShowsName),
                            true, std::nullopt, {}});

  // The cell editor.
  std::vector<StatListShownRow> shown;
  // The editor knows cells by id text. The text put in here is what its actions hand back, and
  // cellOf turns it into a cell again.
  for (const auto& row : model.shown) {
    shown.push_back({std::string(row.item.id()), row.name, row.note, std::nullopt, row.canMoveUp, row.canMoveDown,
                     SettingsEntry::floatingPanelItem(row.item).id});
  }
  std::vector<StatListGroup> groups;
  for (const auto& group : model.moreGroups) {
    StatListGroup listGroup{group.title, {}};
    for (const auto& row : group.rows) {
      // The group rows take their description from the stat's own name, while the shown rows carry
      // the model's note.
      listGroup.rows.push_back({std::string(row.item.id()), row.name, row.item.name().about(),
                                SettingsEntry::floatingPanelItem(row.item).id, row.blocked});
    }
    groups.push_back(std::move(listGroup));
  }
  std::optional<StatListReset> reset;
  // Whether the reset row shows and whether it can be used are separate answers from the model.
  // Reset names its layout by id, while undo names none and takes back what the saved layouts hold
  // as their last change.
  if (model.showsReset) {
    reset = StatListReset{SettingsEntry::floatingPanelReset().id, "floatingPanel.undoReset", model.canReset,
                          model.undo && model.undo->isReset,
                          [change, activeID] { change([&](FloatingPanelLayouts& l) { l.reset(activeID); }); },
                          [change] { change([](FloatingPanelLayouts& l) { l.undo(); }); }};
  }
  // The shared path for the editor's actions: the id is parsed first, and one that names no cell
  // ends here, without a call to the settings.
  const auto onCell = [change](const std::string& id, std::function<void(FloatingPanelLayouts&, const FloatingPanelItem&)> act) {
    if (const auto cell = cellOf(id)) change([&](FloatingPanelLayouts& l) { act(l, *cell); });
  };
  StatListActions actions{
      [onCell](const std::string& id) { onCell(id, [](FloatingPanelLayouts& l, const FloatingPanelItem& i) { l.addItem(i); }); },
      [onCell](const std::string& id) { onCell(id, [](FloatingPanelLayouts& l, const FloatingPanelItem& i) { l.removeItem(i); }); },
      [onCell](const std::string& id, int by) {
        onCell(id, [by](FloatingPanelLayouts& l, const FloatingPanelItem& i) { l.moveItem(i, by); });
      },
      [onCell](const std::string& dragged, const std::string& target) {
        // A drop needs both cells. The target is parsed first and kept as a copy, then onCell
        // parses the dragged one; if either fails, the order stays as it was.
        const auto to = cellOf(target);
        if (!to) return;
        onCell(dragged, [to](FloatingPanelLayouts& l, const FloatingPanelItem& i) { l.moveItem(i, *to); });
      },
      [](const std::string&, const std::string&) {}};
  // The editor keeps to texts, ids and callbacks, so the layout types stay on this side of it.
  StatListEditor editor{"floatingPanel.item",
                        std::move(shown),
                        std::move(groups),
                        "Nothing shown yet. Add a stat below.",
                        model.nudge,
                        reset,
                        !forPicture,
                        actions,
                        nullptr};

  // Escape closes an open list first.
  const bool anyOpen = listOpen.get() || startersOpen.get();
  // The lists share one Escape handler, put in place when the first opens and taken away when none
  // is open. Going straight from one list to the other leaves anyOpen true and the handler where
  // it is, which works because it reads both flags when the key is pressed.
  return VStack(HorizontalAlignment::leading, 28,
                {SettingsGroup(std::nullopt, std::nullopt, {layoutRow, sizeRow, shapeRow, labelsRow, heatRow, nameRow}),
                 View(editor)})
      .onChange(anyOpen, std::function<void(const bool&, const bool&)>([navigation, closeLists, listOpen, startersOpen](
                                                                           const bool&, const bool& open) {
                  if (!navigation) return;
                  navigation->onEscape("floatingPanel.lists", SettingsNavigation::EscapeStep::list,
                                       open ? SettingsNavigation::EscapeHandler([listOpen, startersOpen, closeLists] {
                                         // Returns false when there was nothing to close and true
                                         // when it closed a list.
                                         if (!listOpen.get() && !startersOpen.get()) return false;
                                         closeLists();
                                         return true;
                                       })
                                            : nullptr);
                }))
      .onChange(renaming->isEditing(),
                std::function<void(const bool&, const bool&)>([navigation, renaming, backToRename](const bool&,
                                                                                                   const bool& editing) {
                  if (!navigation) return;
                  // Registered under its own name and the edit step, so it can be set and cleared
                  // without touching the handler for the lists.
                  navigation->onEscape("floatingPanel.rename", SettingsNavigation::EscapeStep::edit,
                                       editing ? SettingsNavigation::EscapeHandler([renaming, backToRename] {
                                         // As with the commit, a copy is changed and stored back.
                                         // The focus moves to Rename only if an edit was really
                                         // ended, and the same answer is returned to the caller.
                                         LayoutRenaming next = renaming.get();
                                         const bool ended = next.cancel();
                                         renaming.set(next);
                                         if (ended) backToRename();
                                         return ended;
                                       })
                                               : nullptr);
                }))
      .onDisappear([navigation] {
        // Clears both handlers under the names and steps they were registered with. A page that
        // goes away with a list open or a name half typed gets no further change to clear them,
        // and a handler left behind would act on the state of a page no longer shown.
        if (!navigation) return;
        navigation->onEscape("floatingPanel.lists", SettingsNavigation::EscapeStep::list, nullptr);
        navigation->onEscape("floatingPanel.rename", SettingsNavigation::EscapeStep::edit, nullptr);
      });
}

}  // namespace vorbel
