#pragma once
// What the floating panel's Ollama cells show: the loaded model with its context length, the
// share of it held in GPU memory, and when Ollama unloads it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "Platform/Base/WallTime.h"

namespace vorbel {

struct OllamaStats;

struct FloatingPanelOllamaReading {
  // The largest loaded model, with how many more are loaded.
  struct Loaded {
    std::string name;
    std::int64_t others = 0;
    std::optional<std::int64_t> contextLength;
    bool operator==(const Loaded&) const = default;
  };
  struct Off {  // no Ollama part in the snapshot
    bool operator==(const Off&) const = default;
  };
  struct NothingLoaded {
    bool operator==(const NothingLoaded&) const = default;
  };
  using Model = std::variant<Loaded, Off, NothingLoaded>;

  struct UnloadsAfter {
    double seconds = 0;  // never negative
    bool operator==(const UnloadsAfter&) const = default;
  };
  struct StaysLoaded {
    bool operator==(const StaysLoaded&) const = default;
  };
  using Unload = std::variant<UnloadsAfter, StaysLoaded>;

  // An expiry further away than a year means Ollama keeps the model loaded.
  static constexpr double staysLoadedAfter = 31'536'000;
  static constexpr std::string_view keptLoadedText = "Kept loaded";

  Model model = Off{};
  std::optional<std::int64_t> gpuPercent;  // 0...100 of the shown model; none when unknown
  std::optional<Unload> unload;            // none when Ollama reports no expiry
  bool anyModelPartlyOnCPU = false;

  FloatingPanelOllamaReading() = default;
  FloatingPanelOllamaReading(const std::optional<OllamaStats>& ollama, WallTime now);

  bool isPartlyOnCPU() const { return gpuPercent && *gpuPercent < 100; }

  static std::string contextText(std::int64_t tokens);  // "512", "1.5K", "128K"
  static std::string unloadText(const Unload& unload);

  bool operator==(const FloatingPanelOllamaReading&) const = default;
};

}  // namespace vorbel
