/*
 * Defines the fixed set of stat names and finds the one-line explanation for each. The constants
 * are ordinary static objects, built at program start in the order written here. about looks its
 * own object up by value in a hash table that is filled from those constants on the first call.
 * That call must therefore come after the constants are built, so a static initialiser in another
 * source file must not call about. Storing a constant's address before then is fine, which is what
 * the tables in StatNames.cpp do.
 */
#include "ZidedezUzar/Snapshot/StatName.h"

#include <array>
#include <functional>
#include <unordered_map>

namespace vorbel {

// clang-format off
const StatName StatName::cpuTemp{"CPU temp", "CPU", "CPU temperature", "thermometer.medium"};
// The four texts are full, short, spoken and symbol, in that order. All are plain strings, so a
// swapped pair still compiles and simply shows the wrong text.
const StatName StatName::gpuTemp{"GPU temp", "GPU", "GPU temperature", "thermometer.medium"};
const StatName StatName::hottestTemp{"Hottest temp", "Hottest", "Hottest temperature", "thermometer.medium"};
const StatName StatName::thermalPressure{"Thermal pressure", "Thermal", "Thermal pressure", "thermometer.medium"};
const StatName StatName::fans{"Fans", "Fans", "Fans", "fan"};
// The name for StatKind::throttle; the kind and the constant are called differently.
const StatName StatName::slowed{"Slowed", "Slowed", "Slowed", "flame.fill"};
// Shares the short name "CPU" with cpuTemp, so in short form only the symbol tells the two apart.
// gpuActive and gpuTemp share "GPU" in the same way.
const StatName StatName::cpuLoad{"CPU load", "CPU", "CPU load", "bolt.fill"};
// This constant and the next three are the ones that name(CoreType) chooses from. Their spoken
// form says what is measured, "Super core load", where the full form names only the cores; the
// plain cores entry uses one word for all three.
const StatName StatName::superCores{"Super cores", "Super", "Super core load", "bolt.fill"};
const StatName StatName::performanceCores{"Performance cores", "Perf", "Performance core load", "bolt.fill"};
const StatName StatName::efficiencyCores{"Efficiency cores", "Eff", "Efficiency core load", "bolt.fill"};
const StatName StatName::cores{"Cores", "Cores", "Cores", "bolt.fill"};
const StatName StatName::loadPerCore{"Load per core", "Load per core", "Load per core", "square.grid.3x3.fill"};
const StatName StatName::cpuClock{"CPU speed", "CPU speed", "CPU speed", "speedometer"};
// The name for StatKind::gpuLoad, so a label for that kind reads "GPU active" and not "GPU load".
const StatName StatName::gpuActive{"GPU active", "GPU", "GPU active", "bolt.fill"};
const StatName StatName::gpuClock{"GPU speed", "GPU speed", "GPU speed", "speedometer"};
const StatName StatName::gpuMemory{"GPU memory", "GPU mem", "GPU memory", "custom.memory.fill"};
const StatName StatName::memoryPressure{"Memory pressure", "Pressure", "Memory pressure", "gauge.open.with.lines.needle.33percent"};
const StatName StatName::memoryUsed{"Memory used", "Used", "Memory used", "custom.memory"};
const StatName StatName::memoryBreakdown{"Breakdown", "Breakdown", "Breakdown", "chart.bar.fill"};
const StatName StatName::swap{"Swap", "Swap", "Swap", "rectangle.2.swap"};
// The name for StatKind::swapActivity, separate from swap, which is the amount of disk space used.
const StatName StatName::swapWrites{"Swap writes", "Swap writes", "Swap writes", "arrow.up.arrow.down"};
// The name for StatKind::power.
const StatName StatName::chipPower{"Chip power", "Power", "Chip power", "bolt.square.fill"};
const StatName StatName::neuralEngine{"Neural Engine", "Neural Engine", "Neural Engine", "brain"};
const StatName StatName::batteryPower{"Battery power", "Battery", "Battery power", "battery.100"};
const StatName StatName::timeLeft{"Time left", "Time left", "Time left", "clock"};
const StatName StatName::lowPowerMode{"Low Power Mode", "Low Power Mode", "Low Power Mode", "battery.25percent"};
// The three texts differ on purpose of use: "Network down" in full, "Net down" when short and
// "Network download" when spoken. networkUp follows the same pattern.
const StatName StatName::networkDown{"Network down", "Net down", "Network download", "arrow.down"};
const StatName StatName::networkUp{"Network up", "Net up", "Network upload", "arrow.up"};
const StatName StatName::diskRead{"Disk read", "Disk read", "Disk read", "arrow.down.doc"};
const StatName StatName::diskWrite{"Disk write", "Disk write", "Disk write", "arrow.up.doc"};
const StatName StatName::diskFree{"Disk free", "Disk free", "Disk free", "internaldrive"};
// The name for StatKind::topCPUApps; memoryApps below serves topMemoryApps.
const StatName StatName::topApps{"CPU apps", "CPU apps", "CPU apps", "list.number"};
const StatName StatName::memoryApps{"Memory apps", "Memory apps", "Memory apps", "list.number"};
const StatName StatName::aiModels{"AI models", "AI models", "AI models", "brain.head.profile"};
// The name for StatKind::aiMemory, as ollamaModels is for modelsLoaded.
const StatName StatName::ollamaMemory{"Ollama memory", "Ollama mem", "Ollama memory", "brain.head.profile"};
const StatName StatName::ollamaModels{"Ollama models", "Models", "Ollama models", "square.3.layers.3d"};
// Its short name "Model" is one letter away from the "Models" of ollamaModels, which stands for a
// count.
const StatName StatName::modelAndContext{"Ollama model and context", "Model", "Ollama model and context", "square.3.layers.3d"};
const StatName StatName::modelOnGPU{"Ollama model on GPU", "Runs on", "Ollama model on GPU", "custom.graphics.card"};
const StatName StatName::unloadTime{"Ollama unload time", "Ollama unload time", "Ollama unload time", "timer"};
const StatName StatName::runnerState{"Runner state", "Runner", "Runner state", "circle.dashed"};
// The short name is just "Speed", so it needs its symbol or its surroundings to show which speed
// is meant.
const StatName StatName::tokensPerSecond{"Tokens per second", "Speed", "Tokens per second", "hare.fill"};
// The full name is plural, while the short and spoken forms are singular.
const StatName StatName::warnings{"Warnings", "Warning", "Warning", "exclamationmark.triangle.fill"};
// clang-format on

namespace {

// Hashes the same four texts that the defaulted operator== compares, so equal names always hash
// alike, as unordered_map requires.
struct NameHash {
  std::size_t operator()(const StatName& name) const {
    std::size_t seed = 0;
    // The list holds addresses to avoid copying strings; the accessors return references to
    // members, so the pointers stay valid through the loop.
    for (const std::string* text : {&name.full(), &name.shortName(), &name.spoken(), &name.symbol()}) {
      // The running seed is mixed in at each step so that position counts and repeats do not
      // cancel. Under a plain XOR, two of the three "Fans" texts in the fans entry would wipe each
      // other out.
      seed ^= std::hash<std::string>{}(*text) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
    }
    return seed;
  }
};

// Built once, on first use (thread-safe static initialisation); only read afterwards.
const std::unordered_map<StatName, std::string, NameHash>& aboutLines() {
  static const auto table = [] {
    // One pair for each of the 42 constants, in any order. The size must match the number of
    // pairs: a larger one would leave null pointers at the end, which the loop below dereferences.
    const std::array<std::pair<const StatName*, const char*>, 42> pairs{{
        {&StatName::cpuTemp, "How hot the CPU is"},
        {&StatName::gpuTemp, "How hot the GPU is"},
        {&StatName::hottestTemp, "The hottest sensor in this computer"},
        {&StatName::thermalPressure, "The heat level the system reports, OK to Critical"},
        {&StatName::fans, "How fast the fans spin"},
        {&StatName::slowed, "When heat makes the chip run slower"},
        {&StatName::cpuLoad, "How busy the CPU is, all cores together"},
        {&StatName::superCores, "How busy the fastest cores are"},
        {&StatName::performanceCores, "How busy the performance cores are"},
        {&StatName::efficiencyCores, "How busy the low power cores are"},
        {&StatName::cores, "How busy the cores are"},
        {&StatName::loadPerCore, "A small bar for each core"},
        {&StatName::cpuClock, "How fast the CPU is running"},
        {&StatName::gpuActive, "How much of the time the GPU is awake"},
        {&StatName::gpuClock, "How fast the GPU runs, as a share of full speed"},
        {&StatName::gpuMemory, "Memory the GPU is using"},
        {&StatName::memoryPressure, "How short the system is of memory"},
        {&StatName::memoryUsed, "Memory in use"},
        {&StatName::memoryBreakdown, "What the memory is used for"},
        {&StatName::swap, "Disk space standing in for memory"},
        {&StatName::swapWrites, "How fast memory is being moved to disk"},
        {&StatName::chipPower, "Watts the CPU, GPU and Neural Engine draw"},
        {&StatName::neuralEngine, "Watts the Neural Engine draws"},
        {&StatName::batteryPower, "Watts going into or out of the battery"},
        {&StatName::timeLeft, "How long the battery will last"},
        {&StatName::lowPowerMode, "Whether Low Power Mode is on"},
        {&StatName::networkDown, "Download speed"},
        {&StatName::networkUp, "Upload speed"},
        {&StatName::diskRead, "How fast the disk is being read"},
        {&StatName::diskWrite, "How fast the disk is being written to"},
        {&StatName::diskFree, "Free space on the disk"},
        {&StatName::topApps, "The apps using the most CPU"},
        {&StatName::memoryApps, "The apps using the most memory"},
        {&StatName::aiModels, "The models Ollama has loaded"},
        {&StatName::ollamaMemory, "Memory the loaded Ollama models use"},
        {&StatName::ollamaModels, "How many models Ollama has loaded"},
        {&StatName::modelAndContext, "The loaded model and its context size"},
        {&StatName::modelOnGPU, "How much of the model runs on the GPU"},
        {&StatName::unloadTime, "When Ollama will unload the model"},
        {&StatName::runnerState, "Whether the model is working or idle"},
        {&StatName::tokensPerSecond, "How fast the model is writing"},
        {&StatName::warnings, "A problem worth knowing about, when there is one"},
    }};
    std::unordered_map<StatName, std::string, NameHash> lines;
    lines.reserve(pairs.size());
    // Keys are copies of the constants. emplace keeps the first entry for an equal key, so two
    // constants with the same four texts would share one explanation.
    for (const auto& [name, about] : pairs) lines.emplace(*name, about);
    return lines;
  }();
  return table;
}

}  // namespace

std::string StatName::about() const {
  const auto& lines = aboutLines();
  // Lookup goes by content and not by address, so a copy of a constant finds its line as well.
  const auto found = lines.find(*this);
  // A constant left out of the table gives an empty string, not an error, so an omission shows up
  // only as a blank explanation.
  return found == lines.end() ? std::string() : found->second;
}

}  // namespace vorbel
