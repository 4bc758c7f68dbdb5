#pragma once
// Whether a model a runner holds now fits, for the loaded-models tile and the AI models page.
#include <cstdint>
#include <optional>

#include "MonitorModel/Settings/ModelVerdict.h"
#include "ZidedezUzar/LocalAI/FitRule.h"
#include "ZidedezUzar/LocalAI/RunnerKind.h"
#include "ZidedezUzar/Snapshot/MemoryStats.h"
#include "ZidedezUzar/Snapshot/OllamaModel.h"

namespace vorbel {

// The bytes of a loaded model held in GPU memory. Only Ollama reports them; the other runners'
// models carry no GPU figure, so they count wholly there as they always have.
std::uint64_t loadedGPUBytes(const OllamaModel& model, RunnerKind runner);

// In order: the size against the GPU limit or all memory (the rules for a model not yet
// loaded), free memory under the rule (judged on the largest loaded model only), a model wholly
// or partly on the CPU, critical memory pressure; else it fits. None without memory data or a
// size.
std::optional<ModelVerdict> loadedModelVerdict(const OllamaModel& model, RunnerKind runner, bool isLargest,
                                               const std::optional<MemoryStats>& memory,
                                               std::optional<std::uint64_t> gpuWorkingSetBytes, const FitRule& rule);

}  // namespace vorbel
