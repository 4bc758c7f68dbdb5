#pragma once
// The loaded models of the AI models page, by runner: how much of each sits in GPU memory and
// how much spilled to the CPU, and whether it fits.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "MonitorModel/Settings/ModelVerdict.h"
#include "MonitorModel/Settings/OllamaLastSeen.h"
#include "ZidedezUzar/LocalAI/FitRule.h"
#include "ZidedezUzar/LocalAI/LoadedModelGroup.h"
#include "ZidedezUzar/Snapshot/MemoryStats.h"
#include "ZidedezUzar/Snapshot/OllamaStats.h"
#include "ZidedezUzar/Snapshot/StatText.h"

namespace vorbel {

struct LoadedModelRow {
  int id = 0;  // position among all rows of the page
  RunnerKind runner = RunnerKind::ollama;
  std::string name;
  StatText size;
  double gpuShare = 0;    // of the total memory, 0...1
  double cpuShare = 0;
  double limitShare = 0;  // the GPU limit against the total memory
  std::string gpuText;
  std::optional<std::string> cpuText;
  std::optional<ModelVerdict> verdict;
  std::string noVerdictWords;  // shown in place of an absent verdict
  std::string context;
  std::optional<std::string> details;
  std::optional<std::string> unload;
  bool keptLoaded = false;  // kept loaded for a day or more

  bool operator==(const LoadedModelRow&) const = default;
};

struct LoadedModelGroupRows {
  RunnerKind id = RunnerKind::ollama;
  std::string name;
  std::vector<LoadedModelRow> rows;

  bool operator==(const LoadedModelGroupRows&) const = default;
};

// Ollama's group first when it holds a model, then each other runner's group with models;
// none when not watching.
std::vector<LoadedModelGroup> formedModelGroups(bool watching, const std::optional<OllamaStats>& ollama,
                                                const std::vector<LoadedModelGroup>& others);

std::vector<LoadedModelGroupRows> loadedModelRows(const std::vector<LoadedModelGroup>& groups,
                                                  const std::optional<MemoryStats>& memory,
                                                  std::optional<std::uint64_t> gpuWorkingSetBytes,
                                                  const FitRule& rule, WallTime now);

// The record renewed on each sample: Ollama's answer replaces it, silence keeps it.
std::optional<OllamaLastSeen> notingOllama(const std::optional<OllamaStats>& stats, WallTime at,
                                           const std::optional<OllamaLastSeen>& previous);

}  // namespace vorbel
