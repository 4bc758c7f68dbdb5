/*
 * Builds the view trees of the four general settings pages. On each build a body reads the current
 * values, lays them out as groups of rows, and wires switches and buttons back to the settings,
 * login item or updates service. Those objects are held by plain pointer inside bindings and
 * actions, so they have to outlive the views. Ids, titles and subtitles mostly come from
 * SettingsEntry, which lets a search result and its row share one id. The helpers at the top turn
 * an entry and a binding into a row, and an alert or access state into a symbol or note.
 */
#include "MonitorUI/Settings/SettingsPages.h"

#include "MonitorModel/Settings/AlertSettingRows.h"
#include "MonitorModel/Settings/SettingsEntry.h"
#include "MonitorModel/Settings/SettingsWords.h"
#include "MonitorModel/Settings/UsageWords.h"
#include "MonitorUI/Settings/SettingsControls.h"
#include "MonitorUI/Theme/ResourceFolder.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/Base/TextTransform.h"
#include "Platform/ViewKit/BitmapImage.h"
#include "Platform/ViewKit/Image.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Snapshot/StatName.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

namespace vorbel {

namespace {

// The colours set directly in these pages come from the dark scheme, whatever scheme the
// surrounding views use.
const Theme::Colors& dark() { return Theme::colors(ColorScheme::dark); }

constexpr const char* warningSymbol = "exclamationmark.triangle.fill";

View warning(std::string words) { return SettingsWarning(std::move(words), warningSymbol, dark().warm); }

// Joins a getter and a setter of AppSettings into one switch value. Nothing is cached: the getter
// runs at each read, so the switch follows the stored setting. `settings` is dereferenced without
// a test, so callers check it for null before they build the row.
Binding<bool> settingBinding(AppSettings* settings, bool (AppSettings::*get)() const, void (AppSettings::*set)(bool)) {
  return Binding<bool>([settings, get] { return (settings->*get)(); }, [settings, set](bool on) { (settings->*set)(on); });
}

// Fills a row from its entry and leaves the optional parts out. The last field, which
// loginSwitchRow fills with its warnings, stays empty here.
View entrySwitch(const SettingsEntry& entry, std::optional<std::string> symbol, Binding<bool> isOn) {
  return SwitchRow({entry.id, std::move(symbol), entry.title, entry.subtitle, std::nullopt, std::move(isOn), true,
                    std::nullopt, {}});
}

View pageStack(double spacing, ViewList parts) { return VStack(HorizontalAlignment::leading, spacing, std::move(parts)); }

std::string panelWarningSymbol(FloatingPanelWarning warning) {
  // Without a default label, a compiler that checks switches can point out an enumerator added
  // later and not handled here. `heat` and `cpuFallback` share the general warning triangle on
  // purpose of the shared case.
  switch (warning) {
    case FloatingPanelWarning::swapOnLowDisk: return "internaldrive.fill";
    case FloatingPanelWarning::lowDisk: return "internaldrive";
    case FloatingPanelWarning::diskFilling: return "chart.line.downtrend.xyaxis";
    case FloatingPanelWarning::swapGrowing: return "arrow.up.arrow.down";
    case FloatingPanelWarning::nearGPULimit: return "gauge.with.dots.needle.100percent";
    case FloatingPanelWarning::heat:
    case FloatingPanelWarning::cpuFallback: return warningSymbol;
    case FloatingPanelWarning::onBattery: return "battery.50percent";
  }
  // Reached when the value matches no case, which an enum variable can hold in C++; the function
  // still has to return a string then.
  return warningSymbol;
}

std::string localAISymbol(LocalAIAlert alert) {
  switch (alert) {
    case LocalAIAlert::memoryTight: return "memorychip";
    case LocalAIAlert::twoRunners: return "square.stack.3d.up";
    case LocalAIAlert::slowedByHeat: return "thermometer.sun";
  }
  // The fallback for a value outside the cases is the same symbol as for `memoryTight`.
  return "memorychip";
}

// An empty optional compares unequal to every access value, so "not read yet" falls through to the
// empty view just as `allowed` does. No warning flashes up while the first answer is still on its
// way.
View accessNote(std::optional<NotificationAccess> access) {
  if (access == NotificationAccess::denied) {
    // The desktop has no per-application notification pane to open, so no button goes with it.
    return warning("Notifications are off for Vorbel in the system settings. No alert can reach you.");
  }
  if (access == NotificationAccess::unavailable) {
    return warning("No notification service is running, so alerts can't be shown.");
  }
  if (access == NotificationAccess::notAsked) {
    return Text("The system will ask to allow notifications the first time an alert is due.")
        .font(Font::system(13))
        .foregroundStyle(dark().text3);
  }
  return View();
}

// The apps of this machine's latest sample while it is live.
std::optional<ProcessStats> thisMacProcesses(const std::function<MachineBoard()>& board) {
  // Calling an empty std::function throws, so a page built without a board has to leave here.
  if (!board) return std::nullopt;
  // The board is kept in a named local because `entry` is a pointer obtained from it; calling
  // entry() on the temporary could leave that pointer dangling by the next line.
  const MachineBoard current = board();
  const MachineEntry* entry = current.entry(MachineID::thisMac());
  // The null test has to come first, as the other two read through the pointer. A machine that is
  // not live gives no processes even if it still has a snapshot, so old apps are not offered as
  // current ones.
  if (!entry || entry->status != MachineStatus::live || !entry->snapshot) return std::nullopt;
  return entry->snapshot->processes;
}

}  // namespace

// Collects the explanations in `below` first, then builds the switch over them. The conditions are
// separate, so lines can stack: a copy that is not installed, waiting for approval and with a
// failed change gets three warnings followed by the button.
View loginSwitchRow(LoginItem& item) {
  LoginItem* login = &item;
  // Read once, so that the warnings, the button, the subtitle and the flag of the row all describe
  // the same moment. The switch itself asks the item again through its binding.
  const LoginItemStatus status = item.status();
  // These two states are the ones the user has to settle in the system settings, which is why both
  // bring the button that opens the startup apps.
  const bool troubled = status == LoginItemStatus::needsApproval || status == LoginItemStatus::unavailable;
  ViewList below;
  if (!item.isInstalledCopy()) below.push_back(warning(std::string(LoginItem::notInstalledCopyNote)));
  if (status == LoginItemStatus::needsApproval) below.push_back(warning("Needs approval in the system settings"));
  if (status == LoginItemStatus::unavailable) below.push_back(warning("Check the startup apps in the system settings"));
  if (const auto& error = item.lastError()) below.push_back(warning("Could not change it: " + *error));
  if (troubled) {
    below.push_back(SettingsButton({"Open Startup Apps\u2026", "openLoginItems", std::nullopt, false, true,
                                    [login] { login->openLoginItems(); }}));
  }
  const SettingsEntry& entry = SettingsEntry::openAtLogin();
  // In a troubled state the subtitle gives way to the warnings below. The flag after the binding
  // is false just for `unavailable`; an item waiting for approval keeps it true.
  return SwitchRow({entry.id, "power", entry.title, troubled ? std::nullopt : std::optional<std::string>(entry.subtitle),
                    std::nullopt, Binding<bool>([login] { return login->isOn(); }, [login](bool on) { login->setOn(on); }),
                    status != LoginItemStatus::unavailable, std::nullopt, std::move(below)});
}

View GeneralPage::body(BodyContext&) const {
  // Both pointers are needed: loginSwitchRow takes a reference, so a null login item must be
  // caught before it is dereferenced below.
  if (!settings || !loginItem) return View();
  AppSettings* store = settings;
  const SettingsEntry& temperature = SettingsEntry::temperature();
  // The binding goes straight to the store: choosing the second option calls setTemperatureUnit
  // with `celsius`, and the next read returns what the store then holds.
  View unitChoice = ChoiceGroup<TemperatureUnit>(
      temperature.title,
      Binding<TemperatureUnit>([store] { return store->temperatureUnit(); },
                               [store](TemperatureUnit unit) { store->setTemperatureUnit(unit); }),
      {{TemperatureUnit::fahrenheit, "\u00B0F"}, {TemperatureUnit::celsius, "\u00B0C"}}, 68);
  View temperatureRow = SettingsRow(temperature.id, "thermometer.medium", temperature.title, temperature.subtitle, unitChoice);
  return pageStack(28, {SettingsGroup("Startup", std::nullopt, {loginSwitchRow(*loginItem)}),
                        SettingsGroup("Units", std::nullopt, {temperatureRow})});
}

// Puts the access note above the built-in switches and the user's own rules, then attaches the
// reading of the access unless the page has a fixed answer or no reader.
View AlertsPage::body(BodyContext& cx) const {
  if (!settings) return View();
  // Starts empty, meaning that no answer has come yet. The callback further down fills it.
  const State<std::optional<NotificationAccess>> liveAccess = cx.state(std::optional<NotificationAccess>());
  AppSettings* s = settings;
  // These switches each stand for one boolean in the settings, unlike the two lists below, whose
  // switches edit a shared collection of choices.
  ViewList thisMac{
      entrySwitch(SettingsEntry::hotChip(), "thermometer.high",
                  settingBinding(s, &AppSettings::alertsHotChip, &AppSettings::setAlertsHotChip)),
      entrySwitch(SettingsEntry::memoryPressureAlert(), StatName::memoryUsed.symbol(),
                  settingBinding(s, &AppSettings::alertsMemoryPressure, &AppSettings::setAlertsMemoryPressure)),
      entrySwitch(SettingsEntry::memoryGrowthAlert(), "chart.line.uptrend.xyaxis",
                  settingBinding(s, &AppSettings::alertsMemoryGrowth, &AppSettings::setAlertsMemoryGrowth)),
      entrySwitch(SettingsEntry::sleepCutShortAlert(), "moon.zzz",
                  settingBinding(s, &AppSettings::alertsSleepCutShort, &AppSettings::setAlertsSleepCutShort)),
  };
  ViewList panelRows;
  // The switch shows `row.isOn` as it was when this build ran, not a live reading, so a flip
  // becomes visible once the body runs again with the changed settings.
  for (const auto& row : PanelWarningAlertRows(s->alertsPanelWarnings()).rows) {
    // A copy, because the closures outlive the loop variable `row`. Inside this loop the name also
    // hides the function warning().
    const FloatingPanelWarning warning = row.warning;
    panelRows.push_back(
        entrySwitch(SettingsEntry::panelWarningAlert(warning), panelWarningSymbol(warning),
                    Binding<bool>([on = row.isOn] { return on; },
                                  [s, warning](bool on) {
                                    // The stored choices are read again at the moment of the flip.
                                    // If two switches from the same build are flipped in turn, the
                                    // second starts from the result of the first instead of
                                    // overwriting it.
                                    s->setAlertsPanelWarnings(
                                        PanelWarningAlertRows::setting(warning, on, s->alertsPanelWarnings()));
                                  }))
            .id(ViewId(std::string(rawValue(warning)))));
  }
  ViewList localRows;
  // Same pattern as the panel warnings: the shown value is fixed at build time, and the identity
  // comes from the alert's raw value.
  for (const auto& row : LocalAIAlertRows(s->alertsLocalAI()).rows) {
    const LocalAIAlert alert = row.alert;
    localRows.push_back(
        entrySwitch(SettingsEntry::localAIAlert(alert), localAISymbol(alert),
                    Binding<bool>([on = row.isOn] { return on; },
                                  [s, alert](bool on) {
                                    // Starts from the choices stored now rather than those seen at
                                    // build time, so an earlier flip is kept.
                                    s->setAlertsLocalAI(LocalAIAlertRows::setting(alert, on, s->alertsLocalAI()));
                                  }))
            .id(ViewId(std::string(rawValue(alert)))));
  }
  // A fixed answer wins over the live one; the test asks whether it holds a value, so a fixed
  // `allowed` counts too and shows no note. The rules group receives a closure over a copy of
  // `board`, so the processes are looked up when the group asks and not during this build.
  View content = pageStack(16, {accessNote(fixedAccess ? fixedAccess : liveAccess.get()),
                                SettingsGroup("This computer", std::nullopt, std::move(thisMac)),
                                SettingsGroup("Floating panel warnings", std::nullopt, std::move(panelRows)),
                                SettingsGroup("Local AI", std::nullopt, std::move(localRows)),
                                View(AlertRulesGroup{s, [latest = board] { return thisMacProcesses(latest); }, forPicture, appPickerOpened, picturePicker})});
  // With a fixed answer a live reading would never be shown, and without a reader there is nothing
  // to call, so neither case gets the hooks.
  if (fixedAccess || !readAccess) return content;
  // Copied out of the page because the closure below can run after this page value is gone.
  const ReadAccess read = readAccess;
  // The answer arrives through a callback, perhaps after this build has ended. It is therefore
  // stored in the view's state, from which the next build takes the note.
  const std::function<void()> readAgain = [read, liveAccess] {
    read([liveAccess](NotificationAccess access) { liveAccess.set(access); });
  };
  // Appearing gives the first reading, and a changed counter repeats it: going from 3 to 4 asks
  // once more, while a rebuild with the counter still at 3 does not.
  return content.onAppear(readAgain).onChange(activations, readAgain);
}

View WidgetsPage::widgetPicture(const Style& style, const Picture& picture) {
  // The size is matched by its exact word, which is also the visible caption. Renaming "Large" in
  // styles() alone would drop that picture to 120 points and take its corner from the small
  // widget.
  const double height = picture.size == "Large" ? 134 : 120;
  resourceFolder();
  // The plain file decides whether there is a picture at all. A Celsius variant without its plain
  // file still ends in the dash.
  if (!bitmapImageExists(picture.file)) {
    // A picture missing from the resource folder leaves a dash of the same height.
    return Text("\u2013")
        .font(Font::system(16, FontWeight::semibold))
        .foregroundStyle(dark().text3Low)
        .frame(FixedFrame{.height = height});
  }
  // The pictures are cut square around the widget: its own rounded corners, shown smaller.
  const double widgetHeight = (picture.size == "Large" ? Theme::Widget::largeSize : Theme::Widget::smallSize).height;
  // The unit is read during this build, so a change of unit shows once the view is built again.
  const std::string shown = shownFile(picture, currentTemperatureUnit());
  // The corner radius shrinks with the picture: a widget 160 points high shown at 120 gets three
  // quarters of its radius. Clipping comes before the fixed frame, so the corners follow the
  // fitted picture and not the empty room around it.
  return BitmapImage(shown, kWidgetPictureScale)
      .aspectRatio(std::nullopt, ContentMode::fit)
      .clipShape(RoundedRectangle(Theme::Radius::widget * height / widgetHeight))
      // On a narrow page the pictures shrink; they still stand on their captions.
      .frame(FixedFrame{.height = height, .alignment = Alignment::bottom()})
      .accessibilityLabel(style.name + ", " + lowercasedText(picture.size))
      .accessibilityIdentifier(shown);
}

std::string WidgetsPage::shownFile(const Picture& picture, TemperatureUnit unit) {
  if (unit == TemperatureUnit::celsius) {
    std::string celsius = picture.file + "-celsius";
    // In Celsius "widget-rings" looks for "widget-rings-celsius" and, if there is none, stays
    // "widget-rings". Callers can therefore pass a picture that has no variant.
    if (bitmapImageExists(celsius)) return celsius;
  }
  return picture.file;
}

const std::vector<WidgetsPage::Style>& WidgetsPage::styles() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. Style names must differ from one another, since body() uses them as the cards'
  // identities, and "Large" is compared literally in widgetPicture.
  static const std::vector<Style> list{
      {"Machines", "Temperature, load and memory pressure.",
       {{"widget-small", "Small"}, {"widget-medium", "Medium"}, {"widget-large", "Large"}}},
      {"Rings", "Load and memory pressure as rings.", {{"widget-rings", "Small"}}},
      {"Pick a stat", "One stat for one machine, and its last hour.", {{"widget-stat", "Small"}}},
      {"Cores", "Load on each core, and the last hour.", {{"widget-cores", "Medium"}}},
      {"Chip power", "Chip power against its typical peak, and the last hour.", {{"widget-power", "Small"}}},
      {"Memory", "Memory pressure, the last hour, and on medium the breakdown and swap.",
       {{"widget-memory-small", "Small"}, {"widget-memory-medium", "Medium"}}},
      {"Heat", "CPU and GPU temperature, the fans, and on medium the hottest stretch of the last hours.",
       {{"widget-heat-small", "Small"}, {"widget-heat-medium", "Medium"}}},
  };
  return list;
}

View WidgetsPage::body(BodyContext&) const {
  const auto& c = dark();
  // The icon is hidden from assistive technology and the two texts are combined, so the notice is
  // read as a single element.
  View notice =
      HStack(VerticalAlignment::top, 12,
             {Image::systemName("clock.arrow.circlepath")
                  .font(Font::system(18, FontWeight::medium))
                  .foregroundStyle(c.iconNeutral)
                  .accessibilityHidden(),
              VStack(HorizontalAlignment::leading, 2,
                     {Text("Widgets are not live").font(Font::system(16, FontWeight::semibold)).foregroundStyle(c.text1),
                      Text("The desktop refreshes them every 15 to 60 minutes, so a number can be up to an hour old. "
                           "The tray is live.")
                          .font(Font::system(13))
                          .foregroundStyle(c.text3)
                          .fixedSize(false, true)})})
          .padding(EdgeInsets{14, 16, 14, 16})
          .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()})
          .background(ShapeStyle(c.cardBg), RoundedRectangle(12))
          .overlay(RoundedRectangle(12).strokeBorder(c.cardBorder, 0.5))
          .accessibilityElement(AccessibilityChildBehavior::combine);
  ViewList cards;
  for (const Style& style : styles()) {
    ViewList pictures;
    // The caption is hidden from assistive technology because the picture's own label already
    // names the size, as in "Machines, small".
    for (const Picture& picture : style.pictures) {
      pictures.push_back(VStack(HorizontalAlignment::leading, 4,
                                {widgetPicture(style, picture),
                                 Text(picture.size).font(Font::system(12)).foregroundStyle(c.text3).accessibilityHidden()}));
    }
    // Pictures line up at the bottom, so in a card that mixes heights of 120 and 134 points the
    // captions still share one line.
    cards.push_back(VStack(HorizontalAlignment::leading, 12,
                           {VStack(HorizontalAlignment::leading, 2,
                                   {Text(style.name).font(Font::system(16, FontWeight::semibold)).foregroundStyle(c.text1),
                                    Text(style.detail).font(Font::system(13)).foregroundStyle(c.text3).fixedSize(false, true)})
                                .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()}),
                            HStack(VerticalAlignment::bottom, 10, std::move(pictures))})
                        .padding(16)
                        .id(ViewId(style.name)));
  }
  // The search entry stands for the whole group, not for a single style: ringedRow gives the group
  // the entry's id, while the cards inside keep their names as identities.
  const SettingsEntry& entry = SettingsEntry::widgetStyles();
  return pageStack(28, {notice, ringedRow(SettingsGroup(entry.title, entry.subtitle, std::move(cards)), entry.id)});
}

View AboutPage::body(BodyContext&) const {
  // Settings are required for the whole page, although just the usage switch reads them.
  if (!settings) return View();
  const auto& c = dark();
  View header = HStack(VerticalAlignment::center, 16,
                       {Image::systemName("gauge.with.dots.needle.100percent")
                            .font(Font::system(48))
                            .foregroundStyle(c.calm)
                            .frame(FixedFrame{.width = 64, .height = 64})
                            .accessibilityHidden(),
                        VStack(HorizontalAlignment::leading, 2,
                               {Text("Vorbel").font(Font::system(20, FontWeight::semibold)).foregroundStyle(c.text1),
                                Text("Version " + version + " \u00B7 Linux").font(Font::system(14)).foregroundStyle(c.text2)})})
                    .accessibilityElement(AccessibilityChildBehavior::combine);
  // The groups are appended in the order they appear, so an absent updates or privacy group leaves
  // no gap.
  ViewList parts{header};
  if (updates && updates->isAvailable()) {
    // The closures capture this pointer by value instead of `this`, because they can be called
    // after the page value is gone.
    UpdatesService* service = updates;
    const SettingsEntry& automatic = SettingsEntry::checkAutomatically();
    const SettingsEntry& checkNow = SettingsEntry::checkNow();
    // A supplied clock makes the "last checked" words repeatable. With no clock the optional stays
    // empty and the system time is used below.
    const auto checked = now ? std::optional(now()) : std::nullopt;
    // canCheck() is asked when the page is built, so the button's state changes with the next
    // build. The spoken label replaces the title with its ellipsis.
    View checkButton = SettingsButton({checkNow.title + "\u2026", checkNow.id, std::nullopt, false, false,
                                       [service] { service->checkNow(); }})
                           .disabled(!service->canCheck())
                           .accessibilityLabel("Check for updates now");
    // The second row shows the version as its title in place of the entry's title, but keeps the
    // entry's id, so a search for the check still finds this row.
    parts.push_back(SettingsGroup(
        "Updates", std::nullopt,
        {entrySwitch(automatic, "arrow.down.circle",
                     Binding<bool>([service] { return service->checksAutomatically(); },
                                   [service](bool on) { service->setChecksAutomatically(on); })),
         SettingsRow(checkNow.id, "arrow.clockwise", "Version " + version,
                     SettingsWords::lastChecked(service->lastChecked(),
                                                checked.value_or(std::chrono::system_clock::now()), timeZoneId, localeId),
                     checkButton)}));
  }
  // The group's line and the row take their detail from the same function, so the two wordings
  // cannot drift apart.
  if (usageAvailable) {
    const SettingsEntry& share = SettingsEntry::shareUsage();
    parts.push_back(SettingsGroup(
        "Privacy", UsageWords::detail(),
        {SwitchRow({share.id, "chart.bar", share.title, share.subtitle, UsageWords::detail(),
                    settingBinding(settings, &AppSettings::sharesUsage, &AppSettings::setSharesUsage), true,
                    std::nullopt, {}})}));
  }
  // Captures nothing, and uses the entry just during the call. The action is taken by value and
  // moved into the button, which then owns its copy.
  const auto commandRow = [](const SettingsEntry& entry, std::string symbol, std::string button,
                             std::function<void()> action) {
    return SettingsRow(entry.id, std::move(symbol), entry.title, entry.subtitle,
                       SettingsButton({std::move(button), std::nullopt, std::nullopt, false, false, std::move(action)}));
  };
  // body() is const, so the three callbacks are copied out of the page and the page can be built
  // again with the same ones.
  parts.push_back(SettingsGroup("Vorbel", std::nullopt,
                                {commandRow(SettingsEntry::sendFeedback(), "envelope", "Send Feedback\u2026", sendFeedback),
                                 commandRow(SettingsEntry::copyDiagnostics(), "doc.on.clipboard", "Copy Diagnostics",
                                            copyDiagnostics),
                                 commandRow(SettingsEntry::quit(), "xmark.circle", "Quit", quit)}));
  return pageStack(28, std::move(parts));
}

}  // namespace vorbel
