/*
 * Turns the loosely typed values of the defaults store into checked settings and keeps the two in
 * step. Construction first moves legacy keys inside the store, then reads every key into a Loaded;
 * the private constructor builds one Stored member from each field and pairs it with the encoder
 * that writes it back. The helpers in the unnamed namespace replace a value of the wrong type or
 * out of range with a fallback. A change on disk goes through the same reading step, but just the
 * settings whose keys changed are replaced.
 */
#include "MonitorModel/AppSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/Base/Uuid.h"
#include "ZidedezUzar/LocalAI/ExtraRunnerPorts.h"
#include "ZidedezUzar/Snapshot/LabelMode.h"

namespace vorbel {
namespace {

using Value = DefaultsStore::Value;
using Keys = AppSettings::Keys;

// A stored number that is exactly a whole number: 82 and 82.0, not 82.5, a text or a Boolean.
std::optional<std::int64_t> exactInteger(const Value& value) {
  if (value.is_number_integer()) {
    // An unsigned number also counts as an integer here, so it is checked before the signed read.
    // Otherwise 9223372036854775808 (2^63) would wrap to a negative number.
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    return value.get<std::int64_t>();
  }
  // Booleans, texts, arrays and null all end here, so true is not taken for 1.
  if (!value.is_number_float()) return std::nullopt;
  // The range is checked before the cast below because converting a double outside the int64 range
  // is undefined. 82.0 equals its truncation and passes, 82.5 truncates to 82 and fails, and NaN
  // and the infinities fail the finite test. The lower bound -2^63 is itself a valid int64, so
  // only numbers below it are refused.
  const double number = value.get<double>();
  // 2^63 is the first double past the int64 range.
  if (!std::isfinite(number) || std::trunc(number) != number || number < -9.2233720368547758e18 ||
      number >= 9.2233720368547758e18) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(number);
}

// A missing key and a value that is not a whole number give the same empty answer, so a caller
// treats both alike.
std::optional<std::int64_t> storedInteger(const DefaultsStore& defaults, std::string_view key) {
  const auto value = defaults.object(key);
  return value ? exactInteger(*value) : std::nullopt;
}

// A stored Boolean, or the number 0 or 1 that a hand-edited file may hold in its place; any
// other value is not a Boolean.
std::optional<bool> storedBoolean(const DefaultsStore& defaults, std::string_view key) {
  const auto value = defaults.object(key);
  if (!value) return std::nullopt;
  if (value->is_boolean()) return value->get<bool>();
  const auto number = exactInteger(*value);
  // An empty optional equals neither number, so 2, 0.5 and the text "1" all fall through to no
  // answer, while 1.0 counts as true.
  if (number == 0 || number == 1) return number == 1;
  return std::nullopt;
}

// A switch is on unless the store holds false or 0; a missing or unreadable value leaves it on. A
// flag that must default to off reads storedBoolean() itself.
bool storedSwitch(const DefaultsStore& defaults, std::string_view key) {
  return storedBoolean(defaults, key).value_or(true);
}

// A stored array of raw-value texts as a set: unknown texts and `excluded` are dropped; the
// default applies when nothing is stored or the value is not an array of texts.
template <RawValueEnum E>
std::set<E> storedSet(const DefaultsStore& defaults, std::string_view key,
                      const std::set<E>& fallback, std::optional<E> excluded = std::nullopt) {
  const auto array = defaults.array(key);
  // An empty array passes this test and gives an empty set, so a user who turned everything off
  // does not get the defaults back. A single element that is not a text sends the whole list to
  // the fallback.
  if (!array ||
      !std::all_of(array->begin(), array->end(), [](const Value& v) { return v.is_string(); })) {
    return fallback;
  }
  std::set<E> members;
  for (const Value& text : *array) {
    const auto member = fromRawValue<E>(text.get<std::string>());
    // Without an exclusion, `excluded` is empty and differs from every known member, so nothing
    // more is dropped. A list made up of unknown texts ends as an empty set, not as the fallback.
    if (member && member != excluded) members.insert(*member);
  }
  return members;
}

// Any one element that is not a whole number empties the list; the rest follow the rules of
// a user's entry (at most 8 ports, refused ports dropped).
std::vector<std::int64_t> storedPorts(const DefaultsStore& defaults) {
  const auto array = defaults.array(Keys::extraRunnerPorts);
  if (!array) return {};
  std::vector<std::int64_t> ports;
  for (const Value& element : *array) {
    const auto port = exactInteger(element);
    if (!port) return {};
    ports.push_back(*port);
  }
  // The numbers are written out as text and parsed again so that the port rules stay in
  // ExtraRunnerPorts and are not repeated here. The result can be shorter than the stored list.
  return ExtraRunnerPorts::parse(ExtraRunnerPorts::text(ports)).ports;
}

// The int range is tested before the value is narrowed: 4294967376 (2^32 + 80) could otherwise
// shrink to 80 and pass `valid`. A refused value is replaced by the fallback, not moved to the
// nearest bound.
int storedFitValue(const DefaultsStore& defaults, std::string_view key, bool (*valid)(int),
                   int fallback) {
  const auto value = storedInteger(defaults, key);
  if (!value || *value < std::numeric_limits<int>::min() ||
      *value > std::numeric_limits<int>::max()) {
    return fallback;
  }
  return valid(static_cast<int>(*value)) ? static_cast<int>(*value) : fallback;
}

// Used just for the upgrade of an existing panel. Nothing saved and an unknown text both give
// `both`.
LabelMode labelModeFromSaved(const std::optional<std::string>& saved) {
  if (saved == "text") return LabelMode::text;
  if (saved == "icons") return LabelMode::icons;
  return LabelMode::both;
}

// The encoders of the stored forms.
template <RawValueEnum E>
Value rawText(const E& value) {
  return std::string(rawValue(value));
}
// Takes a reference even for a bool because Stored keeps its encoder as a pointer to a function of
// const T&; a function taking the value itself would not convert to that type. The same holds for
// the int encoder.
Value plain(const bool& value) { return value; }
Value plainInt(const int& value) { return value; }
template <RawValueEnum E>
Value sortedTexts(const std::set<E>& members) {
  std::vector<std::string> texts;
  for (E member : members) texts.emplace_back(rawValue(member));
  // The set is ordered by enum value, so sorting by text keeps the written array the same when the
  // enumerators are reordered.
  std::sort(texts.begin(), texts.end());
  return texts;
}
// Layouts and alert rules are each stored as one JSON text, which is why read() fetches them with
// string() and not as an array or object.
Value menuBarLayoutText(const MenuBarLayout& layout) { return layout.json(); }
Value panelLayoutsText(const FloatingPanelLayouts& layouts) { return layouts.json(); }
Value rulesText(const std::vector<AlertRule>& rules) { return AlertRule::json(rules); }
Value portList(const std::vector<std::int64_t>& ports) { return ports; }
Value chartSizePercent(const DetailChartSize& size) { return size.percent(); }
Value detailLayoutSaved(const DetailLayout& layout) { return layout.saved(); }

}  // namespace

// The checked values on their way from read() to the Stored members. The bool and int fields have
// no initial value, so read() must assign each one. A new setting needs a field here, an
// assignment in read(), an initialiser in the private constructor and a line in
// takeInChangesOnDisk().
struct AppSettings::Loaded {
  MenuBarLabels menuBarLabels;
  MenuBarLayout menuBarLayout;
  FloatingPanelLayouts floatingPanelLayouts;
  bool floatingPanelFirstRunPending;
  TemperatureUnit temperatureUnit;
  bool alertsHotChip;
  bool alertsMemoryPressure;
  std::set<FloatingPanelWarning> alertsPanelWarnings;
  std::vector<AlertRule> alertRules;
  bool alertsSleepCutShort;
  std::set<LocalAIAlert> alertsLocalAI;
  bool alertsMemoryGrowth;
  bool watchesOllama;
  bool sharesUsage;
  std::vector<std::int64_t> extraRunnerPorts;
  int fitTightAbovePercent;
  int fitKeepFreeGB;
  DetailChartSize detailChartSize;
  DetailLayout detailLayout;
};

// Has to precede the constructor because the legacy moves there can write keys, and a domain that
// is no longer empty is not copied into.
bool AppSettings::migrateDefaults(DefaultsStore& current, std::string_view legacyDomain) {
  return current.copyDomainIfEmpty(legacyDomain);
}

// load() runs as an argument of the delegated constructor, so the moves are written and all values
// checked before any member exists. The qualified name is needed because the member dataSource()
// would hide the free function.
AppSettings::AppSettings(DefaultsStore& defaults, const std::vector<std::string>& arguments,
                         const std::string& localeId)
    : AppSettings(defaults, vorbel::dataSource(arguments), localeId, load(defaults, localeId)) {}

// The order matters: the layouts' moves write keys that the first-run flag reads back.
AppSettings::Loaded AppSettings::load(DefaultsStore& defaults, const std::string& localeId) {
  // On a first start the move stores true for the first-run flag. Read before that, the flag would
  // be missing and come out as false.
  moveLegacyKeys(defaults);
  return read(defaults, localeId);
}

// The moves are written together: a first start writes the settings file once.
void AppSettings::moveLegacyKeys(DefaultsStore& defaults) {
  DefaultsStore::Dictionary moved;
  // Once a layout is stored this step is skipped, so an old style cannot replace a layout the user
  // has changed since.
  if (!defaults.string(Keys::menuBarLayout)) {
    moved.emplace(Keys::menuBarLayout, MenuBarLayout::migrated(defaults.string(Keys::menuBarStyle)).json());
    // The null entry removes the old style key in the same write that stores the layout derived
    // from it.
    moved.emplace(Keys::menuBarStyle, nullptr);
  }
  if (!defaults.string(Keys::floatingPanelLayouts)) {
    // A saved panel position, whatever its value, is the sign that the panel was in use before.
    // Such a user keeps the saved label mode in an upgraded layout and has no first run pending;
    // anyone else gets the default layouts and a pending first run.
    const bool hadPanel = defaults.object(Keys::floatingPanelTopLeft).has_value();
    const FloatingPanelLayouts layouts =
        hadPanel ? FloatingPanelLayouts::upgrading(labelModeFromSaved(defaults.string(Keys::labelMode)),
                                                   Uuid::random().uuidString())
                 : FloatingPanelLayouts::defaultLayouts();
    moved.emplace(Keys::floatingPanelLayouts, layouts.json());
    moved.emplace(Keys::floatingPanelFirstRunPending, !hadPanel);
  }
  if (!moved.empty()) defaults.setAll(moved);
}

AppSettings::Loaded AppSettings::read(const DefaultsStore& defaults, const std::string& localeId) {
  Loaded loaded;
  loaded.menuBarLabels = menuBarLabelsFromSaved(defaults.string(Keys::labelMode));
  const auto layout = defaults.string(Keys::menuBarLayout);
  // After moveLegacyKeys() a layout is stored, so the fallback serves a later reading of a file
  // that has lost the key. It derives the layout without storing it.
  loaded.menuBarLayout = layout ? MenuBarLayout::fromJson(*layout)
                                : MenuBarLayout::migrated(defaults.string(Keys::menuBarStyle));
  loaded.floatingPanelLayouts =
      FloatingPanelLayouts::fromJson(defaults.string(Keys::floatingPanelLayouts).value_or(""));
  loaded.floatingPanelFirstRunPending =
      storedBoolean(defaults, Keys::floatingPanelFirstRunPending).value_or(false);

  loaded.alertsHotChip = storedSwitch(defaults, Keys::alertsHotChip);
  loaded.alertsMemoryPressure = storedSwitch(defaults, Keys::alertsMemoryPressure);
  loaded.alertsSleepCutShort = storedSwitch(defaults, Keys::alertsSleepCutShort);
  loaded.alertsMemoryGrowth = storedSwitch(defaults, Keys::alertsMemoryGrowth);
  // Heat is dropped from a stored list even when the file names it; the default set is used as it
  // is.
  loaded.alertsPanelWarnings =
      storedSet(defaults, Keys::alertsPanelWarnings, floatingPanelWarningsNotifiedByDefault(),
                std::optional(FloatingPanelWarning::heat));
  loaded.alertsLocalAI =
      storedSet(defaults, Keys::alertsLocalAI, localAIAlertsNotifiedByDefault());
  loaded.alertRules = AlertRule::rules(defaults.string(Keys::alertRules).value_or(""));
  loaded.watchesOllama = storedSwitch(defaults, Keys::watchesOllama);
  loaded.sharesUsage = storedSwitch(defaults, Keys::sharesUsage);
  loaded.extraRunnerPorts = storedPorts(defaults);
  loaded.fitTightAbovePercent = storedFitValue(defaults, Keys::fitTightAbove,
                                               FitRule::isValidTightAbove,
                                               FitRule::defaultTightAbovePercent);
  loaded.fitKeepFreeGB = storedFitValue(defaults, Keys::fitKeepFree, FitRule::isValidKeepFree,
                                        FitRule::defaultKeepFreeGB);
  const auto chartSize = defaults.object(Keys::detailChartSize);
  // A null pointer stands for nothing stored. The pointer leads into the local optional, so it is
  // valid just for this call.
  loaded.detailChartSize = DetailChartSize::fromSaved(chartSize ? &*chartSize : nullptr);
  const auto detailLayout = defaults.object(Keys::detailLayout);
  loaded.detailLayout = DetailLayout::fromSaved(detailLayout ? &*detailLayout : nullptr);
  // An unknown text is treated like a missing one. The unit taken from the system is not written,
  // so it is worked out again at each start until the user sets one.
  const auto unit = fromRawValue<TemperatureUnit>(defaults.string(Keys::temperatureUnit).value_or(""));
  loaded.temperatureUnit = unit ? *unit : systemDefaultTemperatureUnit(defaults, localeId);
  return loaded;
}

// Relies on the declaration order in the class: defaults_ comes before the Stored members, whose
// constructors read it through the owner while the rest is still being built. Initial values go
// straight into the members, so nothing is written.
AppSettings::AppSettings(DefaultsStore& defaults, DataSource dataSource, std::string localeId,
                         Loaded loaded)
    : defaults_(defaults),
      dataSource_(dataSource),
      localeId_(std::move(localeId)),
      menuBarLabels_(*this, Keys::labelMode, rawText<MenuBarLabels>, loaded.menuBarLabels),
      menuBarLayout_(*this, Keys::menuBarLayout, menuBarLayoutText, std::move(loaded.menuBarLayout)),
      floatingPanelLayouts_(*this, Keys::floatingPanelLayouts, panelLayoutsText,
                            std::move(loaded.floatingPanelLayouts)),
      floatingPanelFirstRunPending_(*this, Keys::floatingPanelFirstRunPending, plain,
                                    loaded.floatingPanelFirstRunPending),
      temperatureUnit_(*this, Keys::temperatureUnit, rawText<TemperatureUnit>,
                       loaded.temperatureUnit),
      alertsHotChip_(*this, Keys::alertsHotChip, plain, loaded.alertsHotChip),
      alertsMemoryPressure_(*this, Keys::alertsMemoryPressure, plain, loaded.alertsMemoryPressure),
      alertsPanelWarnings_(*this, Keys::alertsPanelWarnings, sortedTexts<FloatingPanelWarning>,
                           std::move(loaded.alertsPanelWarnings)),
      alertRules_(*this, Keys::alertRules, rulesText, std::move(loaded.alertRules)),
      alertsSleepCutShort_(*this, Keys::alertsSleepCutShort, plain, loaded.alertsSleepCutShort),
      alertsLocalAI_(*this, Keys::alertsLocalAI, sortedTexts<LocalAIAlert>,
                     std::move(loaded.alertsLocalAI)),
      alertsMemoryGrowth_(*this, Keys::alertsMemoryGrowth, plain, loaded.alertsMemoryGrowth),
      watchesOllama_(*this, Keys::watchesOllama, plain, loaded.watchesOllama),
      sharesUsage_(*this, Keys::sharesUsage, plain, loaded.sharesUsage),
      extraRunnerPorts_(*this, Keys::extraRunnerPorts, portList, std::move(loaded.extraRunnerPorts)),
      fitTightAbovePercent_(*this, Keys::fitTightAbove, plainInt, loaded.fitTightAbovePercent),
      fitKeepFreeGB_(*this, Keys::fitKeepFree, plainInt, loaded.fitKeepFreeGB),
      detailChartSize_(*this, Keys::detailChartSize, chartSizePercent, loaded.detailChartSize),
      detailLayout_(*this, Keys::detailLayout, detailLayoutSaved, std::move(loaded.detailLayout)) {}

void AppSettings::takeInChangesOnDisk() {
  const DefaultsStore::KeySet changed = defaults_.takeInChangesOnDisk();
  if (changed.empty()) return;
  // Uses read() and not load(), because the legacy moves would write to the store. Every setting
  // is read, though just the changed ones are used.
  Loaded fresh = read(defaults_, localeId_);
  // The key filter also protects values that setters stored out of bounds: reading them again
  // gives the default, which would replace the value in memory although its key did not change on
  // disk.
  const auto takeIn = [&changed](auto& stored, auto& value) {
    if (changed.contains(stored.key())) stored.takeIn(std::move(value));
  };
  takeIn(menuBarLabels_, fresh.menuBarLabels);
  takeIn(menuBarLayout_, fresh.menuBarLayout);
  takeIn(floatingPanelLayouts_, fresh.floatingPanelLayouts);
  takeIn(floatingPanelFirstRunPending_, fresh.floatingPanelFirstRunPending);
  takeIn(temperatureUnit_, fresh.temperatureUnit);
  takeIn(alertsHotChip_, fresh.alertsHotChip);
  takeIn(alertsMemoryPressure_, fresh.alertsMemoryPressure);
  takeIn(alertsPanelWarnings_, fresh.alertsPanelWarnings);
  takeIn(alertRules_, fresh.alertRules);
  takeIn(alertsSleepCutShort_, fresh.alertsSleepCutShort);
  takeIn(alertsLocalAI_, fresh.alertsLocalAI);
  takeIn(alertsMemoryGrowth_, fresh.alertsMemoryGrowth);
  takeIn(watchesOllama_, fresh.watchesOllama);
  takeIn(sharesUsage_, fresh.sharesUsage);
  takeIn(extraRunnerPorts_, fresh.extraRunnerPorts);
  takeIn(fitTightAbovePercent_, fresh.fitTightAbovePercent);
  takeIn(fitKeepFreeGB_, fresh.fitKeepFreeGB);
  takeIn(detailChartSize_, fresh.detailChartSize);
  takeIn(detailLayout_, fresh.detailLayout);
  // takeIn() goes past setTemperatureUnit(), so the process-wide unit has to follow here, after
  // the member holds the new value.
  if (changed.contains(Keys::temperatureUnit)) setCurrentTemperatureUnit(temperatureUnit());
}

void AppSettings::setTemperatureUnit(TemperatureUnit value) {
  temperatureUnit_.set(value);
  setCurrentTemperatureUnit(value);
}

}  // namespace vorbel
