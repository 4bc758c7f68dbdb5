/*
 * Picks the largest loaded model from the Ollama statistics and derives its GPU share and time to
 * unload, then words context lengths and unload times for the cells.
 */
#include "ZidedezUzar/Layouts/FloatingPanelOllamaReading.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "ZidedezUzar/Snapshot/OllamaStats.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"

namespace vorbel {

FloatingPanelOllamaReading::FloatingPanelOllamaReading(const std::optional<OllamaStats>& ollama,
                                                       WallTime now) {
  // Without statistics the model keeps its default, Off, which differs from Ollama running with
  // nothing loaded.
  if (!ollama) return;
  if (ollama->models.empty()) {
    model = NothingLoaded{};
    return;
  }
  // The largest model; the first of equal sizes.
  const OllamaModel& shown = *std::max_element(
      ollama->models.begin(), ollama->models.end(),
      [](const OllamaModel& a, const OllamaModel& b) { return a.sizeBytes < b.sizeBytes; });
  model = Loaded{shown.name, static_cast<std::int64_t>(ollama->models.size()) - 1,
                 shown.contextLength};

  if (shown.sizeBytes != 0) {
    // Rounded down so that 100 means entirely on the GPU: 7,990 of 8,000 bytes is 99.875 percent
    // and gives 99, which isPartlyOnCPU() still reports.
    gpuPercent = static_cast<std::int64_t>(
        std::floor(static_cast<double>(shown.gpuBytes()) / static_cast<double>(shown.sizeBytes) * 100));
  }
  anyModelPartlyOnCPU = ollama->cpuBytes() != 0;

  if (shown.expiresAt) {
    const double seconds = std::chrono::duration<double>(*shown.expiresAt - now).count();
    if (seconds > staysLoadedAfter) {
      unload = StaysLoaded{};
    } else {
      // An expiry already past counts as 0 seconds, which unloadText() words as "Unloading".
      unload = UnloadsAfter{std::max(seconds, 0.0)};
    }
  }
}

std::string FloatingPanelOllamaReading::contextText(std::int64_t tokens) {
  if (tokens < 1024) return std::to_string(tokens);
  const double thousands = static_cast<double>(tokens) / 1024;
  // One decimal is kept only below 10K and when it tells something: 1536 gives "1.5K", 2048 gives
  // "2K" and 10752, which is 10.5, gives "11K".
  if (thousands >= 10 || thousands == std::floor(thousands)) {
    return fmt::format("{}K", static_cast<std::int64_t>(std::round(thousands)));
  }
  return fmt::format("{:.1f}K", thousands);
}

std::string FloatingPanelOllamaReading::unloadText(const Unload& unload) {
  if (std::holds_alternative<StaysLoaded>(unload)) return std::string(keptLoadedText);
  const double seconds = std::get<UnloadsAfter>(unload).seconds;
  if (!(seconds > 0)) return "Unloading";
  return "Unloads in " + StatFormat::durationText(seconds);
}

}  // namespace vorbel
