/*
 * Defines the texts, ids, pages and search words of the settings entries. Entries come in two
 * kinds: those built afresh on each call from an enum value or item, whose id is a fixed prefix
 * plus that value's own id, and fixed ones that a macro turns into accessors returning a shared
 * object. Small helpers above them supply the keyword lists and the Ollama wording.
 * OllamaSettingRow::rows() takes its titles and subtitles from here too, so a change of wording
 * shows up in the rows as well as in the entries.
 */
#include "MonitorModel/Settings/SettingsEntry.h"

#include "MonitorModel/Settings/UsageWords.h"
#include "ZidedezUzar/Snapshot/StatKind.h"
#include "ZidedezUzar/Snapshot/StatName.h"

namespace vorbel {

namespace {

using Words = std::vector<std::string>;

// The base list shared by the alert entries. It is built on the first call and handed out by const
// reference, so callers that need more words must work on a copy, as alertWordsAnd() does.
const Words& alertWords() {
  static const Words words{"alerts", "notification", "notifications"};
  return words;
}

// Copies the base list and appends to the copy, leaving the shared one as it was: passing
// "warning" and "floating panel" gives five words, the three common ones first.
Words alertWordsAnd(std::initializer_list<const char*> more) {
  Words words = alertWords();
  words.insert(words.end(), more.begin(), more.end());
  return words;
}

Words pageKeywords(SettingsPage page) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point out a
  // newly added page. The empty list at the end serves only a value outside the cases.
  switch (page) {
    case SettingsPage::general: return {"startup", "units", "celsius", "fahrenheit", "°C", "°F"};
    case SettingsPage::menuBar: return {"strip", "stats", "menu bar"};
    case SettingsPage::floatingPanel: return {"panel", "layouts"};
    case SettingsPage::aiModels: return {"ollama", "local", "gpu memory limit"};
    case SettingsPage::alerts: return {"notification", "notifications", "this computer"};
    case SettingsPage::widgets: return {"desktop"};
    case SettingsPage::about: return {"updates", "update", "version", "data"};
  }
  return {};
}

// The name of the analytics service the usage events go to, as a search word.
constexpr const char* analyticsServiceWord = "vorbel analytics";

// Joins four fixed words with the lists of what is sent and what is never sent, so either kind of
// item can lead a search to the sharing switch. Both lists are read from UsageWords, so an edit
// there changes these keywords with no change here.
Words shareUsageKeywords() {
  Words words{"analytics", "privacy", "telemetry", analyticsServiceWord};
  words.insert(words.end(), UsageWords::sendsItems.begin(), UsageWords::sendsItems.end());
  words.insert(words.end(), UsageWords::neverItems.begin(), UsageWords::neverItems.end());
  return words;
}

std::string_view ollamaTitle(OllamaSetting setting) {
  // The position is the enumerator's value, so this order must match OllamaSetting. Swapping two
  // enumerators would still compile and put the wrong title on both settings. A new enumerator
  // needs a larger array and a new text here, or the lookup runs past the end.
  static constexpr std::array<std::string_view, 7> titles{
      "Keep alive", "Max loaded models", "Parallel requests", "Flash attention",
      "KV cache type", "Default context length", "Models folder"};
  return titles[static_cast<std::size_t>(setting)];
}

std::string_view ollamaSubtitle(OllamaSetting setting) {
  // Runs parallel to the titles and has to be edited together with them: index 3 pairs "Flash
  // attention" with "Less memory on long prompts".
  static constexpr std::array<std::string_view, 7> subtitles{
      "How long a model stays loaded after its last use", "How many models can be loaded at once",
      "Requests each model answers at once", "Less memory on long prompts",
      "Smaller cache, a little less exact", "Tokens a model reads when the app does not say",
      "Where downloaded models are kept"};
  return subtitles[static_cast<std::size_t>(setting)];
}

}  // namespace

SettingsEntry SettingsEntry::forPage(SettingsPage page) {
  // The "page." prefix is what isPage() tests, so no other entry's id may start with it. The call
  // to title() is qualified because the plain name would find the struct's own title member here.
  return {"page." + std::string(rawValue(page)), std::string(vorbel::title(page)), "Opens the page", page,
          pageKeywords(page)};
}

SettingsEntry SettingsEntry::menuBarItem(MenuBarItem item) {
  // The prefix keeps a stat's id apart from that of the same stat on the floating panel, so each
  // row can be told from the other.
  return {"menuBar." + std::string(rawValue(item)), name(item).full(), "Tray stat",
          SettingsPage::menuBar, {}};
}

SettingsEntry SettingsEntry::floatingPanelItem(const FloatingPanelItem& item) {
  // The extra "item." part keeps stat ids clear of the fixed ids on the same page, such as
  // "floatingPanel.size".
  return {"floatingPanel.item." + std::string(item.id()), item.name().full(), "Floating panel stat",
          SettingsPage::floatingPanel, {}};
}

SettingsEntry SettingsEntry::panelWarningAlert(FloatingPanelWarning warning) {
  // Held once because it is used twice, as the title and inside the quoted part of the subtitle,
  // so the two can't differ.
  const std::string shownWord(word(warning));
  return {"panelWarningAlert." + std::string(rawValue(warning)), shownWord,
          "When the floating panel shows \"" + shownWord + "\"", SettingsPage::alerts,
          alertWordsAnd({"warning", "floating panel"})};
}

SettingsEntry SettingsEntry::localAIAlert(LocalAIAlert alert) {
  // Every alert of this kind shares the same subtitle and keywords; only the id and the title tell
  // them apart.
  return {"localAIAlert." + std::string(rawValue(alert)), std::string(word(alert)),
          "Once when it holds for a while, then quiet", SettingsPage::alerts,
          alertWordsAnd({"local ai", "model", "ollama", "runner"})};
}

SettingsEntry SettingsEntry::ollamaSetting(OllamaSetting setting) {
  // The raw value used in the id is the same text OllamaSettingRow returns as its own id and
  // passes to setCommand() as the variable name. The "ollamaSetting." prefix appears only here, so
  // the two ids are not interchangeable.
  return {"ollamaSetting." + std::string(rawValue(setting)), std::string(ollamaTitle(setting)),
          std::string(ollamaSubtitle(setting)), SettingsPage::aiModels, {}};
}

// The arguments after the name fill the struct's members in declared order: id, title, subtitle,
// page, keywords. They are variadic because braces don't shield commas from the preprocessor, so a
// keyword list arrives split and __VA_ARGS__ puts it back together. The function-local static is
// built on the first call, once even if threads race, and the returned reference stays valid until
// the program's statics are destroyed.
#define VORBEL_SETTINGS_ENTRY(name, ...)              \
  const SettingsEntry& SettingsEntry::name() {        \
    static const SettingsEntry entry{__VA_ARGS__};    \
    return entry;                                     \
  }

using P = SettingsPage;

// The accessor's name and the id are separate: speedTest() carries "aiModels.speedTest", so look
// ids up by their string. Each id must stay unique, since a row and its search hit are matched by
// it. Most texts are literals, but the memory pressure title comes from the stat's own name and
// the usage subtitle from UsageWords, so those follow changes made there. Being built on first
// use, such entries don't depend on the order in which other files' globals are set up.
VORBEL_SETTINGS_ENTRY(openAtLogin, "openAtLogin", "Open at login", "Vorbel starts when you log in.",
                      P::general, {"startup", "general", "launch"})
VORBEL_SETTINGS_ENTRY(temperature, "temperature", "Temperature", "For every temperature Vorbel shows",
                      P::general, {"units", "celsius", "fahrenheit", "°C", "°F", "general"})
VORBEL_SETTINGS_ENTRY(labels, "labels", "Labels", "Icons or words in the tray. The dropdown shows both.",
                      P::menuBar, {"words", "icons", "text"})
VORBEL_SETTINGS_ENTRY(floatingPanelShow, "floatingPanel.show", "Show panel", "Opens or closes the panel",
                      P::floatingPanel, {})
VORBEL_SETTINGS_ENTRY(floatingPanelLayout, "floatingPanel.layout", "Layout", "Named panel setups",
                      P::floatingPanel, {})
VORBEL_SETTINGS_ENTRY(floatingPanelSize, "floatingPanel.size", "Size", "How big the numbers are",
                      P::floatingPanel, {})
VORBEL_SETTINGS_ENTRY(floatingPanelShape, "floatingPanel.shape", "Shape", "A column or a row",
                      P::floatingPanel, {})
VORBEL_SETTINGS_ENTRY(floatingPanelLabels, "floatingPanel.labels", "Labels", "What sits beside each number",
                      P::floatingPanel, {})
VORBEL_SETTINGS_ENTRY(floatingPanelHeatFilter, "floatingPanel.heatFilter", "Heat filter",
                      "Hides stats while they are calm. Fans and Ollama always show.", P::floatingPanel,
                      {"hot", "warm", "calm", "hide", "filter", "heat", "battery"})
VORBEL_SETTINGS_ENTRY(floatingPanelShowName, "floatingPanel.showName", "Show name", "This computer's name and dot",
                      P::floatingPanel, {})
VORBEL_SETTINGS_ENTRY(floatingPanelReset, "floatingPanel.reset", "Reset to Default",
                      "Puts this layout back as it shipped", P::floatingPanel, {})
VORBEL_SETTINGS_ENTRY(fitTightAbove, "fitTightAbove", "A model uses more than", "of GPU memory", P::aiModels,
                      {"when to warn", "fit rule", "tight above", "fits", "tight"})
VORBEL_SETTINGS_ENTRY(fitKeepFree, "fitKeepFree", "Free memory drops below",
                      "Vorbel only warns. It doesn't free memory.", P::aiModels,
                      {"when to warn", "fit rule", "keep free", "fits", "tight"})
VORBEL_SETTINGS_ENTRY(fitCheckSize, "fitCheckSize", "Model size", "Of the model you are thinking of",
                      P::aiModels,
                      {"will the next model fit", "will it fit", "fit check", "fits", "tight",
                       "before you download"})
VORBEL_SETTINGS_ENTRY(fitCheckContext, "fitCheckContext", "Context length",
                      "How much text it reads at once, in K tokens", P::aiModels,
                      {"will the next model fit", "will it fit", "fit check", "context", "kv cache"})
VORBEL_SETTINGS_ENTRY(gpuLimit, "gpuLimit", "GPU limit",
                      "Above this, a model is sure to run partly on the CPU.", P::aiModels, {})
VORBEL_SETTINGS_ENTRY(speedTest, "aiModels.speedTest", "Speed test", "How fast this computer runs an Ollama model.",
                      P::aiModels, {"benchmark", "tok/s", "share card"})
VORBEL_SETTINGS_ENTRY(extraRunnerPorts, "extraRunnerPorts", "Extra ports",
                      "Ports of runners Vorbel can't find by name, such as python3 running "
                      "mlx_vlm.server. Separate with commas.",
                      P::aiModels, {"other runners", "mlx", "lm studio", "omlx", "port"})
VORBEL_SETTINGS_ENTRY(watchOllama, "watchOllama", "Watch Ollama",
                      "Asks Ollama on this computer which models are loaded. Nothing leaves this computer.",
                      P::aiModels, {})
VORBEL_SETTINGS_ENTRY(hotChip, "hotChip", "Hot chip", "When the CPU or GPU temperature runs hot", P::alerts,
                      alertWords())
VORBEL_SETTINGS_ENTRY(memoryPressureAlert, "memoryPressureAlert", name(StatKind::memoryPressure).full(),
                      "When the system runs short of memory", P::alerts, alertWords())
VORBEL_SETTINGS_ENTRY(memoryGrowthAlert, "memoryGrowthAlert", "Memory growing fast",
                      "When one app's memory climbs steadily and this computer would run out within minutes",
                      P::alerts, alertWordsAnd({"memory", "runaway", "leak", "out of memory"}))
VORBEL_SETTINGS_ENTRY(sleepCutShortAlert, "sleepCutShortAlert", "Sleep cut work short",
                      "After wake, when the computer slept while a model or the CPU was busy", P::alerts,
                      alertWordsAnd({"sleep", "wake", "suspended"}))
VORBEL_SETTINGS_ENTRY(alertRules, "alertRules", "Your rules",
                      "Tell me when a stat stays above or below a number for a while.", P::alerts,
                      alertWordsAnd({"rule", "rules", "threshold", "cpu", "app", "swap", "disk"}))
VORBEL_SETTINGS_ENTRY(widgetStyles, "widgetStyles", "Widget styles",
                      "To add one, pick Add Widget in the Vorbel Widgets window or in a placed widget's menu, or run vorbel-widget-host --add.", P::widgets, {})
VORBEL_SETTINGS_ENTRY(checkAutomatically, "checkAutomatically", "Check automatically",
                      "Looks for new versions in the background", P::about, {"updates", "update"})
VORBEL_SETTINGS_ENTRY(checkNow, "checkNow", "Check Now", "Looks for a new version right away", P::about,
                      {"updates", "update"})
VORBEL_SETTINGS_ENTRY(shareUsage, "shareUsage", "Share anonymous usage", std::string(UsageWords::switchSubtitle),
                      P::about, shareUsageKeywords())
VORBEL_SETTINGS_ENTRY(sendFeedback, "sendFeedback", "Send Feedback", "Opens an email to the Vorbel support inbox",
                      P::about, {"email", "support", "bug", "contact"})
VORBEL_SETTINGS_ENTRY(copyDiagnostics, "copyDiagnostics", "Copy Diagnostics",
                      "Copies the app version, system, chip and which readings work", P::about,
                      {"support", "bug", "clipboard"})
VORBEL_SETTINGS_ENTRY(quit, "quit", "Quit Vorbel", "Leaves the tray until you open it again", P::about, {})

#undef VORBEL_SETTINGS_ENTRY

}  // namespace vorbel
