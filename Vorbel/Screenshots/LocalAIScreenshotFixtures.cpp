/*
 * Supplies the boards and Ollama details that the local AI pictures are drawn from. A board starts
 * as the calm menu bar strip board; changedBoard copies this machine's sample out of it, lets a
 * caller's function rewrite the Ollama, memory and runner parts, and applies the result back as a
 * live update. The details readings build on one another, from a bare version up to settings and
 * installed models. Model names set here pass through a neutral naming step before they reach a
 * board.
 */
#include "Vorbel/Screenshots/LocalAIScreenshotFixtures.h"

#include "Platform/Base/Clock.h"
#include "Vorbel/Screenshots/MenuBarScreenshots.h"
#include "ZidedezUzar/LocalAI/LoadedModelGroup.h"

namespace vorbel::LocalAIScreenshotFixtures {

namespace {

constexpr std::uint64_t totalBytes = 51'539'607'552;  // 48 GiB

OllamaModel model(std::string name, std::uint64_t size, std::uint64_t vram, std::optional<std::chrono::seconds> expiresIn,
                  std::int64_t context) {
  OllamaModel m;
  m.name = std::move(name);
  m.sizeBytes = size;
  m.vramBytes = vram;
  // The expiry is counted from the sample's time, not the real clock, so the time left is the same
  // whenever the picture is made. This relies on the strip board giving the same timestamp each
  // time it is built. Without expiresIn the field stays unset.
  if (expiresIn) m.expiresAt = sampleBoardTime() + *expiresIn;
  m.contextLength = context;
  return m;
}

OllamaModel modelA() { return model("llama3.1:8b", 5'261'334'937, 5'261'334'937, std::chrono::seconds(240), 8192); }
// 9,460,800,000 s is 300 years of 365 days. WallTime must be able to hold that, which 64-bit
// nanoseconds could not, as they reach only about 292 years past their epoch.
OllamaModel modelB() { return model("qwen3:32b", 27'702'539'059, 27'702'539'059, std::chrono::seconds(9'460'800'000), 32768); }
// 24 of 28.4 GiB is on the GPU, about 85%, which leaves 4.4 GiB outside it.
OllamaModel modelC() { return model("mixtral:8x7b", 30'494'267'801, 25'769'803'776, std::chrono::seconds(120), 4096); }
// 34 of 42.5 GiB is on the GPU, exactly 80%.
OllamaModel modelD() { return model("llama3.3:70b", 45'634'027'520, 36'507'222'016, std::chrono::seconds(300), 8192); }
OllamaModel modelE() { return model("llama", 6'442'450'944, 6'442'450'944, std::nullopt, 4096); }
OllamaModel modelF() { return model("vlm", 0, 0, std::nullopt, 8192); }

// used must not exceed totalBytes, or the unsigned subtraction for freeBytes wraps to a huge
// number. The fullest scenario uses 50,895,362,457 bytes and leaves 644,245,095 free.
MemoryStats memory(MemoryPressureLevel level, double pressure, std::uint64_t used) {
  return MemoryStats{.pressureLevel = level,
                     .pressure = pressure,
                     .totalBytes = totalBytes,
                     .usedBytes = used,
                     .appBytes = used,
                     .freeBytes = totalBytes - used};
}

// This machine's sample changed by `change`, neutral model names, live, with the GPU limit.
MachineBoard changedBoard(const std::function<void(MetricsSnapshot&)>& change) {
  MachineBoard board = MenuBarScreenshots::stripBoard(HeatLevel::calm);
  const MachineEntry* entry = board.entry(MachineID::thisMac());
  // Copies the sample, because entry points into the board that is about to be updated. If the
  // board has no sample for this machine, the change is made to an empty one.
  MetricsSnapshot snapshot = entry && entry->snapshot ? *entry->snapshot : MetricsSnapshot{};
  change(snapshot);
  // Runs after the change, so that names the change itself put in are replaced too.
  snapshot = withNeutralModelNames(snapshot);
  board.apply(MachineUpdate{MachineID::thisMac(), MachineStatus::live, std::move(snapshot)}, ContinuousClock::shared().now());
  board.setGPUWorkingSet(gpuWorkingSetBytes, MachineID::thisMac());
  return board;
}

OllamaModel installedModel(std::string name, std::uint64_t size) {
  OllamaModel m;
  m.name = std::move(name);
  m.sizeBytes = size;
  return m;
}

// The position matters: installedLoadedDetails names the size at index i model-(i + 1), so
// reordering the list moves sizes to other names.
const std::vector<std::uint64_t>& installedSizes() {
  static const std::vector<std::uint64_t> sizes{5'261'334'937, 21'689'584'844, 14'817'637'171, 322'122'547,
                                                45'634'027'520};
  return sizes;
}

}  // namespace

WallTime sampleBoardTime() {
  const MachineBoard board = MenuBarScreenshots::stripBoard(HeatLevel::calm);
  const MachineEntry* entry = board.entry(MachineID::thisMac());
  if (entry && entry->snapshot) return entry->snapshot->timestamp;
  // A fixed time for a board without a sample, so expiry times can still be worked out.
  return WallTime(std::chrono::seconds(1'793'800'000));
}

// Each case sets either models or absence and its memory figures; the Ollama part is written once
// after the switch, so nothing of the sampled Ollama state is left.
MachineBoard localAIBoard(Scenario scenario) {
  using S = Scenario;
  return changedBoard([scenario](MetricsSnapshot& s) {
    const MemoryPressureLevel normal = MemoryPressureLevel::normal;
    std::optional<std::vector<OllamaModel>> models;
    std::optional<OllamaAbsence> absence;
    switch (scenario) {
      case S::notInstalled:
        absence = OllamaAbsence::notInstalled;
        s.memory = memory(normal, 0.3, 21'474'836'480);
        break;
      case S::commandOnly:
        absence = OllamaAbsence::commandNotRunning;
        s.memory = memory(normal, 0.3, 21'474'836'480);
        break;
      case S::nothingLoaded:
        // The empty vector is spelled out because assigning {} would clear the optional, and the
        // board would then show no Ollama stats instead of stats with no models.
        models = std::vector<OllamaModel>{};
        s.memory = memory(normal, 0.3, 22'119'081'574);
        break;
      case S::oneModel:
        models = {{modelA()}};
        s.memory = memory(normal, 0.3, 27'380'416'512);
        break;
      case S::models:
        models = {{modelA(), modelB()}};
        s.memory = memory(normal, 0.3, 48'103'633'715);
        break;
      case S::partOnCPU:
        models = {{modelC()}};
        s.memory = memory(normal, 0.3, 41'016'937'676);
        break;
      case S::wontFit:
        models = {{modelD()}};
        s.memory = memory(MemoryPressureLevel::warn, 0.62, 50'895'362'457);
        break;
      case S::pressureWarm:
        models = {{modelA(), modelB()}};
        // The same two models and used bytes as the models case; only the pressure level and value
        // differ.
        s.memory = memory(MemoryPressureLevel::warn, 0.62, 48'103'633'715);
        break;
      case S::heldNothingListed: {
        models = std::vector<OllamaModel>{};
        s.memory = memory(normal, 0.3, 35'111'357'644);
        RunnerState held{.kind = RunnerKind::ollama, .status = RunnerStatus::idle};
        // The runner holds 7.2 GiB while no model is listed. The mapped file has the size of
        // modelA, 5,261,334,937 bytes, so about 2.3 GiB of the held memory lies outside it.
        held.memory = RunnerMemory::held(RunnerMemoryHeld{7'730'941'132, {MappedModelFile{"sha256-1", 5'261'334'937}}});
        s.runners = std::vector<RunnerState>{held};
        break;
      }
      case S::runners: {
        models = {{modelA()}};
        s.memory = memory(normal, 0.3, 32'212'254'720);
        // Keeps the sampled runners, if there are any, and adds two after them; the held case
        // above replaces the list instead.
        std::vector<RunnerState> runners = s.runners.value_or(std::vector<RunnerState>{});
        runners.push_back(RunnerState{.kind = RunnerKind::llamaServer, .status = RunnerStatus::idle, .models = {modelE()}});
        runners.push_back(RunnerState{.kind = RunnerKind::mlxVlm, .status = RunnerStatus::idle, .models = {modelF()}});
        s.runners = std::move(runners);
        break;
      }
    }
    // An empty model list still yields stats here; only an unset one yields none.
    s.ollama = models ? std::optional(OllamaStats{*models}) : std::nullopt;
    s.ollamaAbsence = absence;
  });
}

MachineBoard absentOllamaBoard(OllamaAbsence absence) {
  return changedBoard([absence](MetricsSnapshot& s) {
    s.ollama.reset();
    s.ollamaAbsence = absence;
    // The same 20 GiB as the two absence cases of localAIBoard, so these boards differ from those
    // only in the reason given.
    s.memory = memory(MemoryPressureLevel::normal, 0.3, 21'474'836'480);
  });
}

OllamaDetailsReading standardDetails() {
  OllamaDetailsReading reading = versionOnlyDetails();
  OllamaSettingsReading settings;
  settings.values = {{OllamaSetting::keepAlive, "30m"},
                     {OllamaSetting::flashAttention, "1"},
                     {OllamaSetting::kvCacheType, "q8_0"},
                     {OllamaSetting::contextLength, "8192"},
                     {OllamaSetting::modelsFolder, std::string(home) + "/.ollama/models"}};
  reading.settings = std::move(settings);
  return reading;
}

OllamaDetailsReading versionOnlyDetails() {
  OllamaDetailsReading reading;
  reading.version = "0.12.6";
  return reading;
}

OllamaDetailsReading unreadableSettingsDetails() {
  OllamaDetailsReading reading = versionOnlyDetails();
  // Settings that could not be read are a value of their own, distinct from versionOnlyDetails,
  // where settings are not set at all.
  reading.settings = OllamaSettingsReading::unreadable();
  return reading;
}

OllamaDetailsReading installedDetails() {
  OllamaDetailsReading reading = standardDetails();
  OllamaStats installed;
  for (std::uint64_t size : installedSizes()) installed.models.push_back(installedModel("", size));
  reading.installed = installed.withNeutralNames();
  // The cache shapes are found by model name, so these keys must match the names withNeutralNames
  // gives.
  reading.installedCaches = {{"model-1", KVCacheShape{65536}}, {"model-2", KVCacheShape{131072}}};
  return reading;
}

OllamaDetailsReading installedLoadedDetails() {
  OllamaDetailsReading reading = standardDetails();
  OllamaStats installed;
  // Starts at 1 to leave out the first size, which is that of modelA. The names are set by hand
  // and run from model-2 to model-5, so the numbering still fits the full list and the model-2
  // cache shape below keeps its model.
  for (std::size_t i = 1; i < installedSizes().size(); ++i) {
    installed.models.push_back(installedModel("model-" + std::to_string(i + 1), installedSizes()[i]));
  }
  reading.installed = std::move(installed);
  reading.installedCaches = {{"model-2", KVCacheShape{131072}}};
  return reading;
}

}  // namespace vorbel::LocalAIScreenshotFixtures
