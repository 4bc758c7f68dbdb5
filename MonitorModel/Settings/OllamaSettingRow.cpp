/*
 * Builds one row per Ollama startup setting, with the value in readable words and a shell command
 * the user can copy. rows() looks up each held text, trims it and passes it to shownValue(), which
 * returns nothing for text it can't understand. The outcome picks both the words shown and the
 * value that goes into setCommand(): the held text when it was understood, an example otherwise.
 * Durations go through ollamaDurationSeconds(), which eats the text piece by piece with the small
 * parsers above it. No state is kept between calls.
 */
#include "MonitorModel/Settings/OllamaSettingRow.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "MonitorModel/Settings/SettingsEntry.h"
#include "MonitorModel/Settings/ShellQuoted.h"
#include "MonitorModel/Settings/StrictWholeNumber.h"
#include "Platform/Base/NumberText.h"
#include "ZidedezUzar/Layouts/FloatingPanelOllamaReading.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"

namespace vorbel {

namespace {

constexpr double durationLimit = 1e12;

// A value to start from when nothing usable is held; the models folder is where that kind of
// install keeps its models (no "~": neither systemd nor a quoted word expands it).
std::string exampleValue(OllamaSetting setting, std::string_view home, OllamaServiceScope scope) {
  // Indexed by the setting's enumerator value, so the order must follow the enum. The models
  // folder has no slot here and must be handled before any lookup.
  static constexpr std::array<std::string_view, 6> examples{"30m", "2", "2", "1", "q8_0", "8192"};
  if (setting != OllamaSetting::modelsFolder) return std::string(examples[static_cast<std::size_t>(setting)]);
  if (scope == OllamaServiceScope::system) return "/usr/share/ollama/.ollama/models";
  std::string folder(home);
  if (!folder.ends_with('/')) folder += '/';
  return folder + ".ollama/models";
}

bool holdsCode(OllamaSetting setting) {
  return setting == OllamaSetting::kvCacheType || setting == OllamaSetting::modelsFolder;
}

// The result is a view into the caller's text and lives no longer than it. Text of blanks alone
// gives an empty view.
std::string_view trimmedBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::optional<std::string> shownFolder(std::string_view path, std::string_view home) {
  if (!path.starts_with('/') && !path.starts_with('~')) return std::nullopt;
  // The closing slash keeps a sibling folder from matching: with home "/home/ann", "/home/ann/m"
  // becomes "~/m" but "/home/anna/m" stays whole.
  std::string prefix(home);
  if (!prefix.ends_with('/')) prefix += '/';
  if (path.starts_with(prefix)) return "~/" + std::string(path.substr(prefix.size()));
  return std::string(path);
}

std::optional<std::string> shownValue(OllamaSetting setting, std::string_view text, std::string_view home) {
  using S = OllamaSetting;
  switch (setting) {
    case S::keepAlive: {
      const auto seconds = ollamaDurationSeconds(text);
      if (!seconds) return std::nullopt;
      // Any negative duration, "-1" as well as "-1m", is shown as staying loaded, not as a length
      // of time.
      if (*seconds < 0) return std::string(FloatingPanelOllamaReading::keptLoadedText);
      return StatFormat::durationText(*seconds);
    }
    case S::flashAttention:
      for (std::string_view on : {"1", "t", "T", "true", "TRUE", "True"}) {
        if (text == on) return "On";
      }
      for (std::string_view off : {"0", "f", "F", "false", "FALSE", "False"}) {
        if (text == off) return "Off";
      }
      return std::nullopt;
    case S::kvCacheType:
      if (text == "f16" || text == "q8_0" || text == "q4_0") return std::string(text);
      return std::nullopt;
    case S::modelsFolder: return shownFolder(text, home);
    case S::maxLoadedModels:
    case S::parallelRequests:
    case S::contextLength: {
      const auto number = strictWholeNumber(text);
      if (!number || *number < 0) return std::nullopt;
      return groupedInteger(*number, "en_US");
    }
  }
  return std::nullopt;
}

// The longest run of digits and "." at the front.
std::size_t numberLength(std::string_view text) {
  // Signs and exponents are not taken: "1.5h" gives 3, while "1e3s" gives 1 and then fails because
  // "e3s" starts with no unit.
  std::size_t length = 0;
  while (length < text.size() && ((text[length] >= '0' && text[length] <= '9') || text[length] == '.')) ++length;
  return length;
}

std::optional<double> unitSeconds(std::string_view& rest) {
  struct Unit {
    std::string_view name;
    double seconds;
  };
  // The first matching prefix wins, so "ms" has to stand before "m"; otherwise "5ms" would read as
  // 5 minutes with an "s" left over.
  static constexpr Unit units[] = {{"ns", 1e-9}, {"us", 1e-6}, {"\u00B5s", 1e-6}, {"ms", 0.001},
                                   {"h", 3600},  {"m", 60},    {"s", 1}};
  for (const Unit& unit : units) {
    if (rest.starts_with(unit.name)) {
      rest.remove_prefix(unit.name.size());
      return unit.seconds;
    }
  }
  return std::nullopt;
}

std::optional<double> parsedNumber(std::string_view run) {
  // Without this check strtod would consume nothing, end where the text ends, and a bare "h" would
  // count as 0 hours.
  if (run.empty()) return std::nullopt;
  const std::string text(run);
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // A run such as "1.2.3" is refused here, since strtod stops after "1.2".
  if (end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> ollamaDurationSeconds(std::string_view text) {
  // A bare number must be caught first, because the loop below demands a unit after every number.
  // "300" is 300 s; "1h30m" goes on to the loop and sums 3600 + 1800 = 5400.
  if (const auto whole = strictWholeNumber(text)) {
    if (std::abs(static_cast<double>(*whole)) >= durationLimit) return std::nullopt;
    return static_cast<double>(*whole);
  }
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  // A lone sign would otherwise skip the loop and come out as 0.
  if (text.empty()) return std::nullopt;
  double sum = 0;
  while (!text.empty()) {
    const std::size_t length = numberLength(text);
    const auto number = parsedNumber(text.substr(0, length));
    if (!number) return std::nullopt;
    text.remove_prefix(length);
    const auto unit = unitSeconds(text);
    if (!unit) return std::nullopt;
    sum += *number * *unit;
  }
  // The sign was stripped earlier, so the sum can't be negative and one upper bound is enough.
  if (!std::isfinite(sum) || !(sum < durationLimit)) return std::nullopt;
  return negative ? -sum : sum;
}

std::string OllamaSettingRow::setCommand(std::string_view name, std::string_view value, OllamaServiceScope scope) {
  if (scope == OllamaServiceScope::user) {
    return "systemctl --user set-environment " + std::string(name) + "=" + shellQuoted(value);
  }
  const std::string assignment = std::string(name) + "=" + std::string(value);
  // A drop-in of its own per variable, so setting one never drops another. systemd reads the
  // Environment= value with C-style quoting and expands "%" specifiers.
  std::string unitQuoted = "\"";
  // Turns a"b% into a\"b%%, which systemd reads back as the original text.
  for (char c : assignment) {
    if (c == '\\' || c == '"') unitQuoted += '\\';
    if (c == '%') unitQuoted += '%';
    unitQuoted += c;
  }
  unitQuoted += '"';
  // The assignment is an argument to printf, not part of its format, so its "%" and backslashes
  // pass through unchanged. "sudo tee" does the writing because a plain redirect would run with
  // the user's own rights.
  const std::string folder = "/etc/systemd/system/ollama.service.d";
  return "sudo mkdir -p " + folder + " && printf '[Service]\\nEnvironment=%s\\n' " + shellQuoted(unitQuoted) +
         " | sudo tee " + folder + "/" + std::string(name) + ".conf && sudo systemctl daemon-reload";
}

std::vector<OllamaSettingRow> OllamaSettingRow::rows(const std::optional<OllamaSettingsReading>& reading,
                                                     std::string_view home, OllamaServiceScope scope) {
  std::vector<OllamaSettingRow> result;
  for (OllamaSetting setting : allCases<OllamaSetting>()) {
    const SettingsEntry entry = SettingsEntry::ollamaSetting(setting);
    OllamaSettingRow row{setting, entry.title, entry.subtitle, {}, true, holdsCode(setting), {}};
    std::string lastWord = exampleValue(setting, home, scope);
    const auto held = reading ? reading->values.find(setting) : decltype(reading->values.end()){};
    // The iterator is compared only when there is a reading; without one it is just a default
    // value.
    const bool isHeld = reading && held != reading->values.end();
    const std::string_view trimmed = isHeld ? trimmedBlanks(held->second) : std::string_view{};
    const auto shown = isHeld ? shownValue(setting, trimmed, home) : std::nullopt;
    if (shown) {
      row.value = *shown;
      row.isMissing = false;
      // The command needs the raw text, not the display words: a context length is shown grouped
      // but must be set as plain digits.
      lastWord = std::string(trimmed);
    } else if (!reading) {
      row.value = std::string(StatFormat::missing);
    } else if (isHeld || reading->failed.contains(setting)) {
      // Covers a value that was held but not understood, as well as one whose reading failed.
      row.value = std::string(cantRead);
    } else {
      row.value = std::string(notSet);
    }
    row.command = setCommand(rawValue(setting), lastWord, scope);
    result.push_back(std::move(row));
  }
  return result;
}

}  // namespace vorbel
