/*
 * Judges a model that is already loaded. It shares sizeVerdict with the check for models not yet
 * loaded, then looks at free memory, where the model runs and memory pressure; the first problem
 * found decides the verdict. Size and placement problems advise a smaller version, memory shortage
 * advises what unloadAdvice returns for the runner.
 */
#include "MonitorModel/Settings/LoadedModelVerdict.h"

#include <algorithm>
#include <string>

#include "MonitorModel/Settings/FitCheck.h"
#include "MonitorModel/Settings/ShownMemoryNumber.h"
#include "MonitorModel/Settings/UnloadAdvice.h"

namespace vorbel {

namespace {

constexpr const char* smallerNext = "Try a smaller version, or lower its context length.";

// Gives 0 when more is reported used than exists, where the unsigned subtraction would wrap to a
// huge number.
std::uint64_t freeBytes(const MemoryStats& memory) {
  return memory.totalBytes > memory.usedBytes ? memory.totalBytes - memory.usedBytes : 0;
}

ModelVerdict unloadVerdict(RunnerKind runner, const OllamaModel& model, std::string reason) {
  UnloadAdvice advice = unloadAdvice(runner, model.name);
  return ModelVerdict::of(ModelFit::tight, std::move(reason), std::move(advice.next), std::move(advice.nextCommand));
}

}  // namespace

std::uint64_t loadedGPUBytes(const OllamaModel& model, RunnerKind runner) {
  return runner == RunnerKind::ollama ? model.gpuBytes() : model.sizeBytes;
}

std::optional<ModelVerdict> loadedModelVerdict(const OllamaModel& model, RunnerKind runner, bool isLargest,
                                               const std::optional<MemoryStats>& memory,
                                               std::optional<std::uint64_t> gpuWorkingSetBytes, const FitRule& rule) {
  if (!memory || memory->totalBytes == 0 || model.sizeBytes == 0) return std::nullopt;
  if (auto verdict = sizeVerdict(model.sizeBytes, *memory, gpuWorkingSetBytes, rule)) return verdict;
  // Free memory is compared as it stands: fitVerdict takes off the model's size first, but this
  // model is already loaded. Only the largest model gets this advice; smaller ones go on to the
  // checks below.
  if (isLargest && shownMemoryNumber(freeBytes(*memory)) < rule.keepFreeGB) {
    return unloadVerdict(runner, model, "Free memory is under the " + std::to_string(rule.keepFreeGB) + " GB you set");
  }
  const std::uint64_t onGPU = loadedGPUBytes(model, runner);
  // Size is known to be above 0 here, so 0 on the GPU does mean the CPU holds it all. For runners
  // other than Ollama the two figures are equal, and neither this check nor the next applies.
  if (onGPU == 0) return ModelVerdict::of(ModelFit::tight, "Runs on the CPU, so it is slower", smallerNext);
  if (onGPU < model.sizeBytes) return ModelVerdict::of(ModelFit::tight, "Part runs on the CPU, so it is slower", smallerNext);
  if (memory->pressureLevel == MemoryPressureLevel::critical) {
    return unloadVerdict(runner, model, "Memory pressure is critical");
  }
  return ModelVerdict::of(ModelFit::fits, "Fits on the GPU");
}

}  // namespace vorbel
