/*
 * Turns the models that runners hold now into display rows grouped by runner. formedModelGroups
 * gathers the groups that have models, and loadedModelRows takes such groups and fills each row
 * with its memory shares, texts, unload time and the verdict from loadedModelVerdict. The current
 * time comes in as an argument, so the same input gives the same rows. notingOllama separately
 * keeps the record of Ollama's last answer.
 */
#include "MonitorModel/Settings/LoadedModelRows.h"

#include <algorithm>

#include "MonitorModel/Settings/LoadedModelVerdict.h"
#include "Platform/Base/NumberText.h"
#include "ZidedezUzar/Layouts/FloatingPanelOllamaReading.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"

namespace vorbel {

namespace {

constexpr double day = 86400;

std::string mem(std::uint64_t bytes) { return StatFormat::joined(StatFormat::memoryText(bytes)); }

// Leaves the row untouched when the model has no expiry. Exactly 86400 seconds ahead already
// counts as kept loaded, 90 seconds gives an "Unloads in" text, and an expiry that is now or past
// reads "Unloading".
void setUnload(LoadedModelRow& row, const OllamaModel& model, WallTime now) {
  if (!model.expiresAt) return;
  const double seconds = std::chrono::duration<double>(*model.expiresAt - now).count();
  row.keptLoaded = seconds >= day;
  if (seconds <= 0) {
    row.unload = "Unloading";
  } else if (row.keptLoaded) {
    row.unload = std::string(FloatingPanelOllamaReading::keptLoadedText);
  } else {
    row.unload = "Unloads in " + StatFormat::durationText(seconds);
  }
}

}  // namespace

std::vector<LoadedModelGroup> formedModelGroups(bool watching, const std::optional<OllamaStats>& ollama,
                                                const std::vector<LoadedModelGroup>& others) {
  std::vector<LoadedModelGroup> groups;
  if (!watching) return groups;
  // An answer without models adds no group, so the page gets no heading with nothing under it. The
  // other runners keep the order they came in.
  if (ollama && !ollama->models.empty()) groups.push_back({RunnerKind::ollama, ollama->models});
  for (const LoadedModelGroup& group : others) {
    if (!group.models.empty()) groups.push_back(group);
  }
  return groups;
}

std::vector<LoadedModelGroupRows> loadedModelRows(const std::vector<LoadedModelGroup>& groups,
                                                  const std::optional<MemoryStats>& memory,
                                                  std::optional<std::uint64_t> gpuWorkingSetBytes,
                                                  const FitRule& rule, WallTime now) {
  // Needs its own pass before any row is built, because the largest model is sought across all
  // runners, not within one group. Models that tie for the largest size each count as largest.
  std::uint64_t largest = 0;
  for (const auto& group : groups) {
    for (const auto& model : group.models) largest = std::max(largest, model.sizeBytes);
  }
  const double total = memory ? static_cast<double>(memory->totalBytes) : 0;
  // The shares are all measured against total memory, so they can be drawn on one scale. With 32
  // GB in all, a 10 GB model with 8 GB on the GPU gets 0.25 and 0.0625. Unknown memory gives 0
  // instead of a division by zero, and larger parts stop at 1.
  const auto share = [total](double part) { return total > 0 ? std::min(part / total, 1.0) : 0.0; };
  std::vector<LoadedModelGroupRows> result;
  // Runs on across the groups; restarting it for each would give two rows the same id.
  int id = 0;
  for (const auto& group : groups) {
    LoadedModelGroupRows rows{group.kind, std::string(group.name()), {}};
    for (const OllamaModel& model : group.models) {
      const std::uint64_t gpuPart = loadedGPUBytes(model, group.kind);
      // An unsigned subtraction, so it relies on the GPU part being no larger than the model's
      // size.
      const std::uint64_t cpuPart = model.sizeBytes - gpuPart;
      LoadedModelRow row;
      row.id = id++;
      row.runner = group.kind;
      row.name = model.name;
      row.size = model.sizeBytes == 0 ? StatText::missing() : StatFormat::memoryText(model.sizeBytes);
      row.gpuShare = model.sizeBytes != 0 ? share(static_cast<double>(gpuPart)) : 0;
      row.cpuShare = share(static_cast<double>(cpuPart));
      row.limitShare = gpuWorkingSetBytes ? share(static_cast<double>(*gpuWorkingSetBytes)) : 0;
      row.gpuText = model.sizeBytes == 0 ? "No size reported" : mem(gpuPart) + " on GPU";
      // Set only when part of the model spilled; a model wholly on the GPU has no CPU text.
      if (gpuPart < model.sizeBytes) row.cpuText = mem(cpuPart) + " on CPU";
      row.context = "Context " + (model.contextLength
                                      ? groupedInteger(*model.contextLength, "en_US") + " tokens"
                                      : std::string(StatFormat::missing));
      row.details = model.detailText();
      setUnload(row, model, now);
      // Filled in for every row, even one that gets a verdict. The two texts match the reasons
      // loadedModelVerdict returns none, and an unknown size is named first when both apply.
      row.noVerdictWords = model.sizeBytes != 0 ? "No memory data" : "Size unknown";
      row.verdict = loadedModelVerdict(model, group.kind, model.sizeBytes == largest, memory, gpuWorkingSetBytes, rule);
      rows.rows.push_back(std::move(row));
    }
    result.push_back(std::move(rows));
  }
  return result;
}

std::optional<OllamaLastSeen> notingOllama(const std::optional<OllamaStats>& stats, WallTime at,
                                           const std::optional<OllamaLastSeen>& previous) {
  // No answer keeps the earlier record, while an answer listing no models replaces it with a count
  // of 0.
  if (!stats) return previous;
  return OllamaLastSeen{at, static_cast<int>(stats->models.size())};
}

}  // namespace vorbel
