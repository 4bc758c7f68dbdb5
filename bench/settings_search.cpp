// links: monitor_model
// One keystroke of the settings search: the results over the full index (every menu-bar stat
// and floating-panel cell, every optional entry), for a title hit, a keyword hit and a miss.
#include <benchmark/benchmark.h>

#include "MonitorModel/Settings/SettingsSearch.h"

namespace vorbel {
namespace {

std::vector<SettingsEntry> fullIndex() {
  const auto menuItems = allCases<MenuBarItem>();
  return SettingsSearch::index({menuItems.begin(), menuItems.end()}, FloatingPanelItem::allCases(), true, true,
                               true, true);
}

void searchKeystroke(benchmark::State& state, const char* query) {
  const auto entries = fullIndex();
  for (auto _ : state) benchmark::DoNotOptimize(SettingsSearch::results(query, entries));
  state.counters["entries"] = static_cast<double>(entries.size());
}

BENCHMARK_CAPTURE(searchKeystroke, titleHits, "cpu")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(searchKeystroke, keywordHits, "notification")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(searchKeystroke, accentedMiss, "zoë")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorbel
