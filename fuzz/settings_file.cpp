// links: monitor_model
// The settings file from any bytes: the store and the app's settings read it without a crash,
// whatever it holds; from a file that holds a JSON object, once the app has written every
// setting back, a fresh store and settings read the same values again (the other files leave
// the defaults, whose round trip is always the same). The same bytes as the stored usage summary
// read back the same once written. Runs in a private folder under TMPDIR (a memory file system
// such as /dev/shm makes it faster).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "MonitorModel/AppSettings.h"
#include "MonitorModel/DailySummary.h"
#include "Platform/Base/DefaultsStore.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/Base/Json.h"

namespace {

constexpr const char* kDomain = "com.kelmora.vorbel";

const std::filesystem::path& folder() {
  static const std::filesystem::path made = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "settings-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return std::filesystem::path(pattern);
  }();
  return made;
}

// Writes each setting as the app writes it when the user changes it.
void writeEverySetting(vorbel::AppSettings& s) {
  s.setMenuBarLabels(s.menuBarLabels());
  s.setMenuBarLayout(s.menuBarLayout());
  s.setFloatingPanelLayouts(s.floatingPanelLayouts());
  s.setFloatingPanelFirstRunPending(s.floatingPanelFirstRunPending());
  s.setTemperatureUnit(s.temperatureUnit());
  s.setAlertsHotChip(s.alertsHotChip());
  s.setAlertsMemoryPressure(s.alertsMemoryPressure());
  s.setAlertsPanelWarnings(s.alertsPanelWarnings());
  s.setAlertRules(s.alertRules());
  s.setAlertsSleepCutShort(s.alertsSleepCutShort());
  s.setAlertsLocalAI(s.alertsLocalAI());
  s.setAlertsMemoryGrowth(s.alertsMemoryGrowth());
  s.setWatchesOllama(s.watchesOllama());
  s.setSharesUsage(s.sharesUsage());
  s.setExtraRunnerPorts(s.extraRunnerPorts());
  s.setFitTightAbovePercent(s.fitTightAbovePercent());
  s.setFitKeepFreeGB(s.fitKeepFreeGB());
  s.setDetailChartSize(s.detailChartSize());
  s.setDetailLayout(s.detailLayout());
}

bool sameSettings(const vorbel::AppSettings& a, const vorbel::AppSettings& b) {
  return a.menuBarLabels() == b.menuBarLabels() && a.menuBarLayout() == b.menuBarLayout() &&
         a.floatingPanelLayouts() == b.floatingPanelLayouts() &&
         a.floatingPanelFirstRunPending() == b.floatingPanelFirstRunPending() &&
         a.temperatureUnit() == b.temperatureUnit() && a.alertsHotChip() == b.alertsHotChip() &&
         a.alertsMemoryPressure() == b.alertsMemoryPressure() && a.alertsPanelWarnings() == b.alertsPanelWarnings() &&
         a.alertRules() == b.alertRules() && a.alertsSleepCutShort() == b.alertsSleepCutShort() &&
         a.alertsLocalAI() == b.alertsLocalAI() && a.alertsMemoryGrowth() == b.alertsMemoryGrowth() &&
         a.watchesOllama() == b.watchesOllama() && a.sharesUsage() == b.sharesUsage() &&
         a.extraRunnerPorts() == b.extraRunnerPorts() && a.fitTightAbovePercent() == b.fitTightAbovePercent() &&
         a.fitKeepFreeGB() == b.fitKeepFreeGB() && a.detailChartSize() == b.detailChartSize() &&
         a.detailLayout() == b.detailLayout();
}

// A summary that writes out (its texts may not be UTF-8) reads back the same.
void checkDailySummary(std::string_view text) {
  const auto summary = vorbel::DailySummary::fromJson(text);
  if (!summary) return;
  const std::string written = summary->json();
  if (!written.empty() && vorbel::DailySummary::fromJson(written) != summary) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorbel;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkDailySummary(text);
  std::filesystem::remove_all(folder());
  std::filesystem::create_directories(folder());
  std::ofstream(folder() / (std::string(kDomain) + ".json"), std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const FakeClock clock;
  const std::vector<std::string> arguments{"vorbel"};
  DefaultsStore store(kDomain, folder(), clock);
  AppSettings settings(store, arguments, "en_US");
  const auto parsed = parseJsonKeepingHugeNumbers(text);
  if (!parsed || !parsed->is_object()) return 0;
  writeEverySetting(settings);

  DefaultsStore again(kDomain, folder(), clock);
  const AppSettings reread(again, arguments, "en_US");
  if (!sameSettings(settings, reread)) std::abort();
  return 0;
}
