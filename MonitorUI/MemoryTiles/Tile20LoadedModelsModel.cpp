#include "MonitorUI/MemoryTiles/Tile20LoadedModelsModel.h"

#include "MonitorModel/Settings/LoadedModelVerdict.h"
#include "ZidedezUzar/Layouts/FloatingPanelOllamaReading.h"
#include "ZidedezUzar/LocalAI/LoadedModelGroup.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"

#include <algorithm>

namespace vorbel {
namespace {

using Model = Tile20LoadedModelsModel;

std::string memoryWords(std::uint64_t bytes) { return StatFormat::joined(StatFormat::memoryText(bytes)); }

// The bar scale all rows share, and whether it is the GPU limit.
struct Scale {
  std::uint64_t bytes = 0;
  bool isGPULimit = false;
};

using Reading = Tile20Reading;

std::optional<Scale> scaleOf(const Reading& r) {
  if (r.gpuLimit) return Scale{*r.gpuLimit, true};
  if (r.memory && r.memory->totalBytes > 0) return Scale{r.memory->totalBytes, false};
  return std::nullopt;
}

std::optional<std::string> poolOf(const Reading& r) {
  if (!r.memory || r.memory->totalBytes == 0) return std::nullopt;
  const StatText total = StatFormat::memoryText(r.memory->totalBytes);
  if (total.isMissing()) return std::nullopt;
  // Linux tells nothing of memory the GPU shares: its working set is a card's own memory, or
  // there is no GPU at all.
  return StatFormat::joined(total) + " memory";
}

std::optional<std::string> unloadsText(WallTime now, const OllamaModel& model) {
  if (!model.expiresAt) return std::nullopt;
  const double left = std::chrono::duration<double>(*model.expiresAt - now).count();
  if (left <= 0) return "Unloading";
  if (left >= 86'400) return std::string(FloatingPanelOllamaReading::keptLoadedText);
  return "Unloads in " + StatFormat::durationText(left);
}

std::optional<Model::Verdict> verdictOf(const Reading& r, const FitRule& rule, RunnerKind runner,
                                        const OllamaModel& model, bool isBiggest) {
  auto verdict = loadedModelVerdict(model, runner, isBiggest, r.memory, r.gpuLimit, rule);
  if (!verdict) return std::nullopt;
  return Model::Verdict{verdict->fit, std::move(verdict->reason), std::move(verdict->next),
                        std::move(verdict->nextCommand)};
}

Model::Row rowOf(const Reading& r, const FitRule& rule, const std::optional<Scale>& scale, RunnerKind runner,
                 const OllamaModel& model, int index, std::uint64_t biggest, std::optional<std::string> unloads) {
  Model::Row row;
  row.id = index;
  row.name = model.name;
  row.details = model.detailText();
  row.unloads = std::move(unloads);
  if (model.sizeBytes == 0) {
    row.size = StatText::missing();
    row.legend = "No size reported";
    row.reason = "Size unknown";
    return row;
  }
  row.size = StatFormat::memoryText(model.sizeBytes);
  row.legend = row.size.isMissing() ? std::string(StatFormat::missing) : StatFormat::joined(row.size) + " in memory";
  if (scale) {
    row.barShare = std::min(double(model.sizeBytes) / double(scale->bytes), 1.0);
    row.isOverScale = scale->bytes < model.sizeBytes;
  }
  row.verdict = verdictOf(r, rule, runner, model, model.sizeBytes == biggest);
  row.reason = row.verdict ? row.verdict->reason : "No memory data";
  return row;
}

Model::Content contentOf(const Reading& r, const FitRule& rule, const std::optional<Scale>& scale) {
  if (r.offline) return Model::Offline{};
  if (!r.groups.empty()) {
    std::uint64_t biggest = 0;
    for (const OllamaModel& m : LoadedModelGroup::allModels(r.groups)) biggest = std::max(biggest, m.sizeBytes);
    Model::Groups groups;
    std::size_t shown = 0;  // the models before this one, in every group
    for (const LoadedModelGroup& g : r.groups) {
      Model::Group group{g.kind, std::string(shownName(g.kind)), {}};
      for (std::size_t i = 0; i < g.models.size(); ++i, ++shown) {
        group.rows.push_back(rowOf(r, rule, scale, g.kind, g.models[i], int(i), biggest,
                                   shown < r.unloads.size() ? r.unloads[shown] : std::nullopt));
      }
      groups.groups.push_back(std::move(group));
    }
    return groups;
  }
  if (r.ollamaAnswers) return Model::NothingLoaded{};
  if (!r.absence) return Model::NotRunning{};
  switch (*r.absence) {
    case OllamaAbsence::off: return Model::Off{};
    case OllamaAbsence::notInstalled: return Model::NotInstalled{};
    case OllamaAbsence::appNotRunning: return Model::NotRunning{true, std::nullopt};
    case OllamaAbsence::commandNotRunning: return Model::NotRunning{false, "Start it with ollama serve"};
    case OllamaAbsence::notOllama: return Model::NotRunning{false, "Another app answers on Ollama's port"};
  }
  return Model::NotRunning{};
}

}  // namespace

Tile20Reading Tile20Reading::of(const MachineEntry& entry) {
  Tile20Reading r;
  r.offline = entry.isOffline();
  const std::uint64_t limit = entry.info.chip.gpuWorkingSetBytes.value_or(0);
  if (limit > 0) r.gpuLimit = limit;
  if (entry.status != MachineStatus::live || !entry.snapshot) return r;
  const MetricsSnapshot& s = *entry.snapshot;
  // Of memory, what the pool, the scale and the verdicts read: a new cached or compressed
  // figure leaves the tile as it is.
  if (s.memory) {
    r.memory = MemoryStats{.pressureLevel = s.memory->pressureLevel, .totalBytes = s.memory->totalBytes,
                           .usedBytes = s.memory->usedBytes};
  }
  r.ollamaAnswers = s.ollama.has_value();
  r.absence = s.ollamaAbsence;
  if (s.ollama && !s.ollama->models.empty()) r.groups.push_back({RunnerKind::ollama, s.ollama->models});
  for (LoadedModelGroup& g : loadedModelGroups(s)) {
    if (g.kind != RunnerKind::ollama && !g.models.empty()) r.groups.push_back(std::move(g));
  }
  for (const LoadedModelGroup& g : r.groups)
    for (const OllamaModel& m : g.models) r.unloads.push_back(unloadsText(s.timestamp, m));
  return r;
}

Tile20LoadedModelsModel::Tile20LoadedModelsModel(const Reading& r, const FitRule& rule) {
  const std::optional<Scale> scale = scaleOf(r);
  pool = poolOf(r);
  if (scale) {
    scaleNote = "Bar scale: 0 to " + memoryWords(scale->bytes) + (scale->isGPULimit ? " GPU limit." : " memory.");
  }
  content = contentOf(r, rule, scale);
}

}  // namespace vorbel
