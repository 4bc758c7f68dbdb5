/*
 * Draws the tray strip's two settings views: a header with an enlarged live preview and the labels
 * choice, and a page that edits which stats the strip shows, in which order and form. Both read
 * the layout from the same AppSettings and the readings from a board callback. The editor hands
 * back string ids, which are turned into stats and then into a whole new layout that replaces the
 * stored one. The header measures its own strip through a preference and keeps the width in view
 * state; the page keeps its reset undo there and reports layout changes to it.
 */
#include "MonitorUI/Settings/MenuBarPage.h"

#include "MonitorModel/Settings/MenuBarPageModel.h"
#include "MonitorModel/Settings/ResetUndo.h"
#include "MonitorModel/Settings/SettingsEntry.h"
#include "MonitorUI/MenuBar/MenuBarStripModel.h"
#include "MonitorUI/MenuBar/MenuBarStripView.h"
#include "MonitorUI/Settings/SettingsControls.h"
#include "MonitorUI/Settings/StatListEditor.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/Base/DateText.h"
#include "Platform/ViewKit/Image.h"
#include "Platform/ViewKit/Preferences.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Snapshot/StatName.h"

namespace vorbel {

namespace {

// The dark palette, whatever scheme the system uses, to match the dark backdrop that the preview
// and the samples are drawn on.
const Theme::Colors& dark() { return Theme::colors(ColorScheme::dark); }

const Color backdrop = Color::sRGB(40 / 255.0, 40 / 255.0, 48 / 255.0);

// The entry points into the board passed in, so the caller must keep that board in a local for as
// long as it uses the pointer. It can be null, and callers check for that.
const MachineEntry* thisMac(const MachineBoard& board) { return board.entry(MachineID::thisMac()); }

// Carries the strip's measured width up from the preview's background to the header's state. The
// widest report wins, so a view that reports the default 0 can't wipe out a real width: 0 and 180
// give 180.
struct StripWidthKey {
  using Value = double;
  static Value defaultValue() { return 0; }
  static void reduce(Value& value, Value next) { value = std::max(value, next); }
};

// Empty when the id is not the raw value of a stat, which is how the edits below come to ignore
// unknown ids.
std::optional<MenuBarItem> itemOf(const std::string& id) { return fromRawValue<MenuBarItem>(id); }

// Reads the layout, applies one change, writes it back; ids naming no stat do nothing.
void editLayout(AppSettings* settings, const std::string& id,
                const std::function<MenuBarLayout(const MenuBarLayout&, MenuBarItem)>& change) {
  if (const auto item = itemOf(id)) settings->setMenuBarLayout(change(settings->menuBarLayout(), *item));
}

// Turns a model row into the editor's row. The form cell has three cases: a choice when the stat
// can switch form, fixed content when the model gives only one, and nothing otherwise. The options
// carry the raw form values as ids, and the form action at the end of the page parses the same
// values back.
StatListShownRow shownRow(const MenuBarPageModel::ShownRow& row) {
  const std::string id(rawValue(row.item));
  std::optional<StatListForm> form;
  if (row.choosesForm) {
    StatListChoice choice;
    for (MenuBarForm f : supportedForms(row.item)) {
      choice.options.push_back({std::string(rawValue(f)), f == MenuBarForm::number ? "Number" : "Bar"});
    }
    choice.selected = std::string(rawValue(row.form));
    form = choice;
  } else if (row.onlyForm) {
    form = *row.onlyForm;
  }
  return {id, name(row.item).full(), row.note, form, row.canMoveUp, row.canMoveDown,
          SettingsEntry::menuBarItem(row.item).id};
}

// A notched screen's notch at the leading end of the preview, with the backdrop fading out
// under it: for documentation pictures only.
View mockNotch() {
  // The numbers fit together: the notch starts at 28 and is 120 wide, so it ends at 148. The
  // backdrop stays solid up to that same point, 148 of its 156, and fades out over the last 8, so
  // a long strip disappears softly before it reaches the notch.
  return ZStack(Alignment::topLeading(),
                {Rectangle()
                     .fill(ShapeStyle(LinearGradient{
                         Gradient{{{backdrop, 0}, {backdrop, 148.0 / 156}, {backdrop.withOpacity(0), 1}}},
                         UnitPoint::leading(), UnitPoint::trailing()}))
                     .frame(FixedFrame{.width = 156}),
                 UnevenRoundedRectangle(CornerRadii{.bottomLeading = 12, .bottomTrailing = 12})
                     .fill(Color::black())
                     .frame(FixedFrame{.width = 120, .height = 36})
                     .offset(28, 0)})
      .accessibilityHidden();
}

// A sample always uses icons, whatever the labels setting says, and stays out of accessibility.
// The machine may be null, as it is when the board has no entry for this computer.
View itemSample(const MenuBarLayout& layout, const MachineEntry* machine) {
  return View(MenuBarStripView{MenuBarStripModel::make(machine, layout, MenuBarLabels::icons, true), false})
      .fixedSize()
      .padding(Edge::horizontal, 6)
      .frame(FixedFrame{.height = 24})
      .background(ShapeStyle(backdrop), RoundedRectangle(5))
      .colorScheme(ColorScheme::dark)
      .accessibilityHidden();
}

}  // namespace

// Either condition is enough. A strip of exactly 220 does not warn by its width, one of 221 does,
// and a wide layout warns even before any width has been measured. The width must be the unscaled
// one, not the preview's 1.25 size.
bool MenuBarHeader::warnsOfNotch(const MenuBarLayout& layout, double stripWidth) {
  return layout.isWide() || stripWidth > notchWidth;
}

View MenuBarHeader::body(BodyContext& cx) const {
  if (!settings || !board) return View();
  const auto& c = dark();
  // Zero until the first measurement arrives; storing the measured width then draws the header
  // again with the right frame.
  const State<double> stripWidth = cx.state(0.0);
  const MachineBoard current = board();
  const MenuBarLayout& layout = settings->menuBarLayout();
  const MenuBarStripModel strip = MenuBarStripModel::make(thisMac(current), layout, settings->menuBarLabels(), false);
  const auto clockTime = now ? now() : std::chrono::system_clock::now();
  // The measuring background sits inside the later scale effect, so it reports the strip's normal
  // size, which is what the notch limit is compared with. The clear colour takes the strip's size
  // without showing.
  View stripView = View(MenuBarStripView{strip, moves && moves()})
                       .fixedSize()
                       .background(GeometryReader([](const GeometryProxy& proxy) -> View {
                         return View(Color::clear()).preference<StripWidthKey>(proxy.size.width);
                       }));
  const double width = stripWidth.get();
  // Scaling changes only the drawing, not the space the layout reserves, so the frame is widened
  // by hand: a strip measured at 160 gets 200. Without it the enlarged strip would overlap the
  // symbol and clock beside it.
  View trailing = HStack(VerticalAlignment::center, 12,
                         {stripView.scaleEffect(1.25).frame(FixedFrame{.width = width * 1.25}),
                          Image::systemName("wifi").font(Font::system(13, FontWeight::semibold)),
                          Text(formatDateWithSkeleton(clockTime, "EEEjmm", localeId, timeZoneId))
                              .font(Font::system(13, FontWeight::medium))})
                      .fixedSize()
                      .foregroundStyle(c.text2)
                      .padding(Edge::trailing, 10);
  // Order matters here: the backdrop lies at the bottom, the strip above it and the mock notch
  // last, so that it covers a strip that reaches too far left. The zero minimum width lets the
  // strip's frame shrink with the preview, keeping it pinned to the trailing edge.
  ViewList layers{View(backdrop),
                  trailing.frame(FlexibleFrame{.minWidth = 0, .maxWidth = kInfinity, .alignment = Alignment::trailing()})};
  if (showsNotch) layers.push_back(mockNotch());
  View preview = ZStack(Alignment::leading(), std::move(layers))
                     .frame(FixedFrame{.height = 44})
                     .frame(FlexibleFrame{.maxWidth = kInfinity})
                     .clipShape(RoundedRectangle(10))
                     .colorScheme(ColorScheme::dark)
                     .onPreferenceChange<StripWidthKey>([stripWidth](const double& measured) { stripWidth.set(measured); })
                     .accessibilityElement()
                     .accessibilityLabel("Preview")
                     .accessibilityValue(MenuBarStripModel::accessibilityLabel(current, layout));
  std::string caption = "Live preview at 1.25\u00D7 size, on this computer's readings.";
  if (showsNotch) caption += " The strip sits right of the notch, as on a notched screen.";
  ViewList parts{preview,
                 HStack(VerticalAlignment::center, 8,
                        {Image::systemName("eye").font(Font::system(12, FontWeight::semibold)).accessibilityHidden(),
                         Text(caption).fixedSize(false, true)})
                     .font(Font::system(12))
                     .foregroundStyle(c.text3)};
  // The callback is optional; when it is unset the note is left out.
  if (trayShowsOneReading && trayShowsOneReading()) {
    parts.push_back(HStack(VerticalAlignment::center, 8,
                           {Image::systemName("info.circle").font(Font::system(12, FontWeight::semibold)).accessibilityHidden(),
                            Text(std::string(trayNote)).fixedSize(false, true)})
                        .font(Font::system(12))
                        .foregroundStyle(c.text3));
  }
  if (showsNotch && warnsOfNotch(layout, width)) {
    parts.push_back(SettingsWarning("The system may hide this behind the notch. Show fewer stats or pick Bar.",
                                    "exclamationmark.triangle.fill", c.warm)
                        .accessibilityAddTraits(AccessibilityTrait::updatesFrequently));
  }
  // The binding's closures run after this body has returned, so they hold the settings pointer
  // itself and not the header. The settings must therefore outlive the view.
  AppSettings* s = settings;
  const SettingsEntry& labels = SettingsEntry::labels();
  View choice = ChoiceGroup<MenuBarLabels>(
      labels.title,
      Binding<MenuBarLabels>([s] { return s->menuBarLabels(); }, [s](MenuBarLabels value) { s->setMenuBarLabels(value); }),
      {{MenuBarLabels::icons, "Icons"}, {MenuBarLabels::words, "Words"}}, 76);
  // The negative padding lets the row reach 16 points past the header's column on both sides.
  parts.push_back(ringedRow(SettingsRowLabel(std::nullopt, labels.title, labels.subtitle, choice), labels.id)
                      .padding(Edge::horizontal, -16));
  return VStack(HorizontalAlignment::leading, 10, std::move(parts));
}

// Builds the editor afresh from the stored layout on each pass: the model sorts the stats into
// shown rows and groups of further ones, which are converted to the editor's types, and the
// actions write back to the settings.
View MenuBarPage::body(BodyContext& cx) const {
  if (!settings || !board) return View();
  const State<ResetUndo<MenuBarLayout>> undo = cx.state(ResetUndo<MenuBarLayout>());
  const MachineBoard current = board();
  const MachineEntry* entry = thisMac(current);
  // All three must hold before readings are used: an entry, a live status and a snapshot. The chip
  // is passed to the model even when the machine is not live.
  const bool live = entry && entry->status == MachineStatus::live && entry->snapshot;
  const MenuBarLayout& layout = settings->menuBarLayout();
  const MenuBarPageModel model(layout, entry ? &entry->info.chip : nullptr, live ? &*entry->snapshot : nullptr,
                               settings->watchesOllama());
  std::vector<StatListShownRow> shown;
  for (const auto& row : model.shown) shown.push_back(shownRow(row));
  std::vector<StatListGroup> groups;
  for (const auto& group : model.moreGroups) {
    StatListGroup listGroup{std::string(title(group.group)), {}};
    for (const auto& row : group.rows) {
      const StatName& statName = name(row.item);
      listGroup.rows.push_back({std::string(rawValue(row.item)), statName.full(), statName.about(),
                                SettingsEntry::menuBarItem(row.item).id, row.blocked});
    }
    groups.push_back(std::move(listGroup));
  }
  AppSettings* s = settings;
  const MenuBarLayout standard = MenuBarLayout::defaultLayout();
  // Reset is offered only while the layout differs from the standard one, and undo only while the
  // stored state allows it.
  StatListReset reset{"menuBar.reset", "menuBar.undo", !(layout == standard), undo.get().canUndo(),
                      [s, undo, standard] {
                        // The old layout has to be read before the write, or undo would only bring
                        // back the standard one.
                        const MenuBarLayout before = s->menuBarLayout();
                        s->setMenuBarLayout(standard);
                        undo.modify([&](ResetUndo<MenuBarLayout>& u) { u.didReset(before, standard); });
                      },
                      [s, undo] {
                        // Works on a copy and stores it before touching the layout, so the used-up
                        // undo is already in place when the layout change is noticed. With nothing
                        // to undo, the layout stays as it is.
                        ResetUndo<MenuBarLayout> u = undo.get();
                        const auto before = u.undo();
                        undo.set(u);
                        if (before) s->setMenuBarLayout(*before);
                      }};
  // The actions are given by position: show, hide, move by a number of places, drop onto another
  // stat, choose a form. Each one reads the layout at the moment it runs, not the one this body
  // drew.
  StatListActions actions{
      [s](const std::string& id) { editLayout(s, id, [](const MenuBarLayout& l, MenuBarItem i) { return l.showingAtEnd(i); }); },
      [s](const std::string& id) { editLayout(s, id, [](const MenuBarLayout& l, MenuBarItem i) { return l.setting(i, false); }); },
      [s](const std::string& id, int by) {
        editLayout(s, id, [by](const MenuBarLayout& l, MenuBarItem i) { return l.movingAmongShown(i, by); });
      },
      [s](const std::string& dragged, const std::string& target) {
        // Both ids must name a stat: the target is checked here and the dragged one in editLayout,
        // so a drop with either unknown changes nothing.
        const auto to = itemOf(target);
        if (!to) return;
        editLayout(s, dragged, [to](const MenuBarLayout& l, MenuBarItem i) { return l.moving(i, *to); });
      },
      [s](const std::string& id, const std::string& option) {
        const auto form = fromRawValue<MenuBarForm>(option);
        if (!form) return;
        editLayout(s, id, [form](const MenuBarLayout& l, MenuBarItem i) { return l.setting(i, *form); });
      }};
  // Copied because the sample closure outlives the model built in this body.
  const std::vector<MenuBarPageModel::MoreRow> more = model.more;
  StatListEditor editor{"menuBar",
                        std::move(shown),
                        std::move(groups),
                        "Nothing shown. The tray shows the Vorbel icon.",
                        std::nullopt,
                        reset,
                        dragEnabled,
                        actions,
                        // The editor draws the samples later: they keep their own copy of this Mac.
                        [more, machine = entry ? std::optional<MachineEntry>(*entry) : std::nullopt](const std::string& id) {
                          for (const auto& row : more) {
                            if (rawValue(row.item) == id) return itemSample(row.sample, machine ? &*machine : nullptr);
                          }
                          return View();
                        }};
  // Hears of layout changes from any source, not just this editor, so the undo state can judge
  // whether it still applies. The reset's own write comes through here too.
  return View(editor).onChange(layout, std::function<void(const MenuBarLayout&, const MenuBarLayout&)>(
                                           [undo](const MenuBarLayout&, const MenuBarLayout& now) {
                                             undo.modify([&](ResetUndo<MenuBarLayout>& u) { u.didChange(now); });
                                           }));
}

}  // namespace vorbel
