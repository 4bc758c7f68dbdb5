#pragma once
// The menu-bar set of the screenshot export: the strip in the two preset layouts for each heat
// level, and in sample layouts of the stats that start hidden, each drawn on a dark and a light
// menu bar. The fixtures here are the whole data of those pictures: nothing is sampled.
#include <optional>
#include <vector>

#include "Platform/ViewKit/Color.h"
#include "Vorbel/Screenshots/ScreenshotEntry.h"
#include "ZidedezUzar/Board/HeatLevel.h"
#include "ZidedezUzar/Board/MachineBoard.h"
#include "ZidedezUzar/Layouts/MenuBarLayout.h"
#include "ZidedezUzar/LocalAI/RunnerState.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel::MenuBarScreenshots {

// How hard the sample machine works in a row of the new-items sheet.
enum class Moment { calm, busy, throttled };

// "menu-bar-bars.png", "menu-bar-numbers.png", "menu-bar-new-items.png".
const ScreenshotEntries& entries();

// The two menu bars every strip is drawn on.
Color darkBar();
Color lightBar();

// The sample layouts of the new-items sheet.
MenuBarLayout tempsAndCoresLayout();
MenuBarLayout gpuSpeedLayout();
MenuBarLayout powerSwapFansLayout();
MenuBarLayout networkNumbersLayout();
MenuBarLayout activityLayout();
MenuBarLayout localAILayout();
MenuBarLayout speedLayout();

// Two loaded models, 4.9 and 25.8 GiB, wholly in GPU memory.
std::vector<OllamaModel> stripOllamaModels();
RunnerState idleRunner();
RunnerState generatingRunner();  // at 48.3 tokens per second

// A board of the sample machine, started now: live with the snapshot, or without one waiting.
MachineBoard sampleBoard(std::optional<MetricsSnapshot> snapshot);
// A board of the sample machine: live with `stripSnapshot` of the level, or still waiting.
MachineBoard stripBoard(std::optional<HeatLevel> level);
// One core, both die temperatures, GPU load and memory, calm, warm or hot.
MetricsSnapshot stripSnapshot(HeatLevel level);
// Eighteen cores, temperatures, fans, power, GPU, memory, swap, network, thermal state and
// pressure, swap and disk activity and battery at a moment; no Ollama part and no runners.
MetricsSnapshot momentSnapshot(const MachineID& machine, Moment moment);
// Six super cores (indices 12-17), then twelve performance cores (0-11); throttled is busy.
std::vector<CoreStats> momentCores(Moment moment);

}  // namespace vorbel::MenuBarScreenshots
