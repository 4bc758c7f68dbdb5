/*
 * Turns one Inputs snapshot into the finished strings, bar shares and flags of the settings page,
 * all within the constructor. It first reconciles the watching switch with the sampled stats and
 * absence, then fills the port, limit and settings texts and the grouped loaded models. Without
 * stats, absentBlock words the reason and the constructor returns early. With stats, runningBlock
 * builds the runner, and the fit example, installed list and scale note follow. Later steps read
 * members set earlier, such as groups and noneLoaded, so the order of assignments matters.
 */
#include "MonitorModel/Settings/AIModelsPageModel.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "MonitorModel/Settings/SettingsWords.h"
#include "MonitorModel/Settings/ShellQuoted.h"
#include "Platform/Base/SaturatingMath.h"
#include "ZidedezUzar/LocalAI/RunnerMemoryNote.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"

namespace vorbel {

namespace {

using Model = AIModelsPageModel;

std::string mem(std::uint64_t bytes) { return StatFormat::joined(StatFormat::memoryText(bytes)); }

constexpr std::string_view loadedTitle = "Loaded models";
constexpr std::string_view loadedSubtitle = "What each runner has in memory now, and whether each fits.";

// Gives 0 both for a missing reading and for one whose used bytes exceed the total, because the
// unsigned subtraction would otherwise wrap to a huge number.
std::uint64_t freeOf(const std::optional<MemoryStats>& memory) {
  if (!memory || memory->usedBytes > memory->totalBytes) return 0;
  return memory->totalBytes - memory->usedBytes;
}

std::string countedModels(std::size_t n) {
  if (n == 0) return "No models loaded";
  if (n == 1) return "1 model loaded";
  return std::to_string(n) + " models loaded";
}

std::string pressureWord(std::optional<MemoryPressureLevel> level) {
  if (!level) return std::string(StatFormat::missing);
  switch (*level) {
    case MemoryPressureLevel::normal: return "Normal";
    case MemoryPressureLevel::warn: return "Tight";
    case MemoryPressureLevel::critical: return "Critical";
  }
  // Reached only by a value outside the three named levels, which then reads like a missing one.
  return std::string(StatFormat::missing);
}

std::string withLoaded(std::size_t n) {
  if (n == 0) return "with no models loaded";
  if (n == 1) return "with it loaded";
  if (n == 2) return "with both loaded";
  return "with all " + std::to_string(n) + " loaded";
}

std::optional<std::string> pressureWarning(const OllamaStats& stats, const std::optional<MemoryStats>& memory) {
  const std::size_t n = stats.models.size();
  const auto level = memory ? memory->pressureLevel : std::nullopt;
  // An empty level is unequal to both named levels, so a missing memory reading ends here too.
  // Ruling out n == 0 is also what lets the code below dereference the result of max_element.
  if (n == 0 || (level != MemoryPressureLevel::warn && level != MemoryPressureLevel::critical)) return std::nullopt;
  // When several models tie for the largest, the first in the list is named.
  const auto largest = std::max_element(stats.models.begin(), stats.models.end(),
                                        [](const auto& a, const auto& b) { return a.sizeBytes < b.sizeBytes; });
  return "Memory pressure is " + std::string(level == MemoryPressureLevel::warn ? "warm" : "hot") + " with " +
         (n == 1 ? std::string("a model") : std::to_string(n) + " models") +
         " loaded. The system may compress memory or swap, so replies slow down. To free memory, unload the largest "
         "with ollama stop " +
         shellQuoted(largest->name) + ".";
}

// What the runner's usage bar is measured against: the GPU limit, or without one the machine's
// total memory, the scale the loaded-model bars share; 0 when neither is known.
std::uint64_t usageScale(std::optional<std::uint64_t> gpuLimit, const std::optional<MemoryStats>& memory) {
  // A limit of 0 is passed over like an absent one, so the bar falls back to total memory.
  if (gpuLimit && *gpuLimit > 0) return *gpuLimit;
  return memory ? memory->totalBytes : 0;
}

Model::Runner runningBlock(const OllamaStats& stats, const Model::Inputs& in) {
  const std::size_t n = stats.models.size();
  const auto limit = in.gpuWorkingSetBytes;
  const auto note = RunnerMemoryNote::make(in.ollamaMemory, n > 0);
  Model::Runner runner;
  runner.name = "Ollama";
  runner.state = Model::RunnerState::running;
  const std::string port = std::to_string(in.port);
  runner.detail = in.version ? "Version " + *in.version + " \u00B7 port " + port : "Port " + port;
  // Against a GPU limit, what sits in GPU memory; without one (no GPU, or none Vorbel can
  // read), all the models hold, wherever they run.
  if (limit) {
    runner.summary = countedModels(n) + " \u00B7 " + mem(stats.gpuBytes()) + " of " + mem(*limit) + " GPU memory";
  } else {
    runner.summary = countedModels(n) + " \u00B7 " + mem(saturatingSum(stats.gpuBytes(), stats.cpuBytes()));
  }
  // The note goes to one place only: here in the body when it is of the cannot-see kind, otherwise
  // in the warning further down.
  if (note && note->isCannotSee()) runner.body = note->words();
  if (n == 0) runner.step = Model::RunStep{"Load one with", std::string(Model::runPlaceholder), ", or just use your AI app.", false};
  Model::Usage usage;
  const std::uint64_t scale = usageScale(limit, in.memory);
  // The part of the bar still unfilled. Each segment takes at most this much, which keeps the sum
  // within 1: shares of 0.75, 0.5 and 0.1 become 0.75, 0.25 and 0. With a scale of 0 every share
  // is 0, but each model still gets its segment.
  double left = 1;
  for (const OllamaModel& model : stats.models) {
    const double share = scale > 0 ? static_cast<double>(model.gpuBytes()) / static_cast<double>(scale) : 0;
    const double segment = std::min(share, left);
    usage.segments.push_back(segment);
    left -= segment;
  }
  usage.used = mem(stats.gpuBytes()) + " on the GPU";
  if (stats.cpuBytes() != 0) usage.used += " \u00B7 " + mem(stats.cpuBytes()) + " on the CPU";
  if (limit) usage.limit = mem(*limit) + " GPU limit";
  runner.usage = std::move(usage);
  const auto level = in.memory ? in.memory->pressureLevel : std::nullopt;
  runner.pressure = Model::Pressure{level, pressureWord(level),
                                    in.memory ? mem(freeOf(in.memory)) + " free " + withLoaded(n)
                                              : std::string(StatFormat::missing)};
  // A note about memory still held takes the warning's place ahead of memory pressure. In the
  // other cases pressureWarning decides, and it may leave the warning empty.
  if (note && !note->isCannotSee()) {
    runner.warning = note->words() + ". Ollama's own list is empty, but its processes still have this in memory.";
  } else {
    runner.warning = pressureWarning(stats, in.memory);
  }
  return runner;
}

// Words the block for a runner without stats. No reason at all gives a plain not-running block; a
// known reason replaces the whole Runner in the switch. Those braces fill Runner by position
// (name, state, detail, summary, body, step, canOpen, usage, pressure, warning), so a field added
// or moved in the struct must be matched in each case. The last three stay empty throughout.
Model::Runner absentBlock(std::optional<OllamaAbsence> absence, const Model::Inputs& in) {
  const std::string port = std::to_string(in.port);
  // Ends with a space so that it can stand directly before the checks sentence, and is empty when
  // there is no last sighting.
  const std::string lastSeen =
      in.lastSeen ? SettingsWords::lastSeen(*in.lastSeen, in.now, in.timeZoneId, in.localeId) + " " : "";
  const std::string checks(Model::checksEvery);
  Model::Runner runner;
  runner.name = "Ollama";
  if (!absence) {
    runner.state = Model::RunnerState::notRunning;
    runner.detail = "Port " + port;
    runner.summary = "Ollama is not running";
    runner.body = lastSeen + checks;
    return runner;
  }
  switch (*absence) {
    case OllamaAbsence::off:
      runner = {"Ollama", Model::RunnerState::off, "Vorbel sends nothing to Ollama", "Not watching Ollama",
                "Turn it on below.", std::nullopt, false, std::nullopt, std::nullopt, std::nullopt};
      break;
    case OllamaAbsence::notInstalled:
      runner = {"Ollama", Model::RunnerState::notInstalled, std::string(Model::notInstalledDetail),
                std::string(Model::notInstalledSummary),
                "This page fills in once it is installed. Vorbel reads Ollama only for now. Other apps still show "
                "in memory and GPU.",
                Model::LinkStep{std::string(Model::getOllamaTitle), std::string(Model::ollamaURL)}, false, std::nullopt,
                std::nullopt, std::nullopt};
      break;
    // The one case that sets canOpen. A command line install gets a copyable start command
    // instead.
    case OllamaAbsence::appNotRunning:
      runner = {"Ollama", Model::RunnerState::notRunning, "Port " + port, "Ollama is not running", lastSeen + checks,
                std::nullopt, true, std::nullopt, std::nullopt, std::nullopt};
      break;
    case OllamaAbsence::commandNotRunning:
      runner = {"Ollama", Model::RunnerState::notRunning, "Command line install \u00B7 port " + port,
                "Ollama is not running", "Vorbel checks every 5 seconds and fills in once it answers.",
                Model::RunStep{"Start it with", "ollama serve", "", true}, false, std::nullopt, std::nullopt,
                std::nullopt};
      break;
    case OllamaAbsence::notOllama:
      runner = {"Ollama", Model::RunnerState::notOllama, "Port " + port, "Not Ollama",
                "Another app answers on this port, so Vorbel shows no Ollama models. Start Ollama on its own port, "
                "or set OLLAMA_HOST.",
                std::nullopt, false, std::nullopt, std::nullopt, std::nullopt};
      break;
  }
  return runner;
}

// Counts against the number of OllamaSetting cases, so a new case raises the total by itself. With
// 10 cases, 3 values and 2 failures it gives "3 of 10 set, 2 can't be read"; when all fail, only
// "Can't read" remains.
std::optional<std::string> settingsCount(const std::optional<OllamaSettingsReading>& reading) {
  if (!reading) return std::nullopt;
  const std::size_t all = allCases<OllamaSetting>().size();
  if (reading->failed.size() == all) return "Can't read";
  std::string count = std::to_string(reading->values.size()) + " of " + std::to_string(all) + " set";
  if (!reading->failed.empty()) count += ", " + std::to_string(reading->failed.size()) + " can't be read";
  return count;
}

}  // namespace

std::string_view AIModelsPageModel::word(RunnerState state) {
  // Indexed by the enumerator's number, so the order must match RunnerState: off is 0 and running
  // is 4. A new state needs an entry at the same position here and in symbolName.
  static constexpr std::string_view words[] = {"Not watching", "Not installed", "Not running", "Not Ollama", "Running"};
  return words[static_cast<std::size_t>(state)];
}

std::string_view AIModelsPageModel::symbolName(RunnerState state) {
  static constexpr std::string_view symbols[] = {"eye.slash", "circle.dashed", "power", "questionmark.circle",
                                                 "checkmark.circle"};
  return symbols[static_cast<std::size_t>(state)];
}

AIModelsPageModel::AIModelsPageModel(const Inputs& in) {
  // With watching off, stats still present in the inputs are dropped and the absence is forced to
  // off, so the page can't show a running runner.
  const std::optional<OllamaStats> ollama = in.watching ? in.ollama : std::nullopt;
  std::optional<OllamaAbsence> absence = in.watching ? in.absence : OllamaAbsence::off;
  // While watching, an absence of off contradicts the switch. Clearing it leads to the plain
  // not-running block.
  if (in.watching && absence == OllamaAbsence::off) absence.reset();
  const std::uint64_t total = in.memory ? in.memory->totalBytes : 0;
  const auto limit = in.gpuWorkingSetBytes;

  portLine = "Vorbel checks port " + std::to_string(in.port);
  portNote = in.portNote;
  if (limit && total != 0) gpuLimit = mem(*limit) + " of " + mem(total);
  warnShareSubtitle = "of GPU memory";
  if (limit) {
    // Worked out in floating point, then cut to whole bytes: 80 percent of a limit of 1000 bytes
    // is 800.
    const auto share = static_cast<std::uint64_t>(in.fitRule.tightAbovePercent * static_cast<double>(*limit) / 100.0);
    warnShareSubtitle += ", " + mem(share) + " of " + mem(*limit);
  }
  // Settings stay listed while Ollama is merely not running, since an absent or different reason
  // passes this test.
  if (in.watching && absence != OllamaAbsence::notInstalled) {
    ollamaSettings = OllamaSettingRow::rows(in.ollamaSettings, in.home, in.serviceScope);
    ollamaSettingsCount = settingsCount(in.ollamaSettings);
  }
  // Formed before the early return because other runners may hold models while Ollama is absent;
  // models() reads groups, so it must come after.
  groups = loadedModelRows(formedModelGroups(in.watching, ollama, in.others), in.memory, limit, in.fitRule, in.now);
  const auto rows = models();
  modelsTitle = loadedTitle;
  modelsSubtitle = loadedSubtitle;
  if (!ollama) {
    runners.push_back(absentBlock(absence, in));
    showsModels = !groups.empty();
    // A foreign app on the port and an unknown reason both count as not running. For off and not
    // installed, connection stays empty.
    if (absence != OllamaAbsence::off && absence != OllamaAbsence::notInstalled) connection = Connection::notRunning;
    return;
  }
  runners.push_back(runningBlock(*ollama, in));
  connection = Connection::connected;
  showsModels = true;
  // Looks at the rows of all groups, so a model loaded in another runner also makes this false and
  // keeps the installed list hidden.
  noneLoaded = rows.empty();
  FitExample example;
  if (rows.empty()) {
    example.lead = "With these numbers, no models are loaded now.";
  } else if (total == 0) {
    example.lead = "With these numbers:";
  } else {
    example.lead = "With these numbers and " + mem(freeOf(in.memory)) + " free now:";
  }
  for (const ModelRow& row : rows) {
    example.rows.push_back({row.id, row.name, StatFormat::joined(row.size), row.verdict, row.noVerdictWords});
  }
  fitExample = std::move(example);
  // The list is filled whether or not it ends up shown; showsInstalled is decided afterwards.
  if (in.installed) {
    const FitAssumptions assumptions(in.ollamaSettings, std::nullopt);
    // The views point into the names held by the local ollama copy, so this set must not outlive
    // it.
    std::unordered_set<std::string_view> loaded;
    for (const OllamaModel& m : ollama->models) loaded.insert(m.name);
    int id = 0;
    for (const OllamaModel& model : in.installed->models) {
      if (loaded.contains(model.name)) continue;
      const auto cache = in.installedCaches.find(model.name);
      // A model without an entry in installedCaches is still checked, with no cache shape given.
      const FitCheck check(model.sizeBytes,
                           cache == in.installedCaches.end() ? std::nullopt : std::optional(cache->second),
                           assumptions, in.memory, limit, in.fitRule);
      // The id advances only for listed rows, so ids have no gaps: of three installed models with
      // the second loaded, the others get 0 and 1. An id therefore marks a position, not a model.
      installed.push_back({id++, model.name, StatFormat::memoryText(model.sizeBytes), std::string(installedNote),
                           check.verdict, check.sizeLine});
    }
    installedAssumption = "Counted at " + assumptions.words() + ".";
  }
  // An installed reading without models still turns this on, with an empty list. The titles below
  // then replace the loaded ones set earlier.
  showsInstalled = noneLoaded && in.installed.has_value();
  if (showsInstalled) {
    modelsTitle = "Installed models";
    modelsSubtitle = "On this computer, from Ollama. None is loaded now.";
  } else if (!rows.empty() && total != 0) {
    scaleNote = "Bars share one scale: this computer's " + mem(total) + ".";
    if (limit) *scaleNote += " The tick marks the " + mem(*limit) + " GPU limit.";
  }
}

// Flattens the groups in order into fresh copies, so changing the result leaves the page model
// untouched.
std::vector<AIModelsPageModel::ModelRow> AIModelsPageModel::models() const {
  std::vector<ModelRow> rows;
  for (const auto& group : groups) rows.insert(rows.end(), group.rows.begin(), group.rows.end());
  return rows;
}

}  // namespace vorbel
