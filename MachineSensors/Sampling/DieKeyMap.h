#pragma once
// Which controller keys are CPU and GPU die temperatures, and how one tick picks the keys it
// reads: the few hottest after each full read, all of them every tenth read or when the hot
// keys stop covering a part.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorbel {

struct RawTemperature {
  std::string name;    // a controller key or a sensor's product name
  double metricValue = 0;  // degrees Celsius
  bool operator==(const RawTemperature&) const = default;
};

enum class DiePart { cpu, gpu };

struct DieReading {
  std::string name;
  DiePart part = DiePart::cpu;
  double fahrenheit = 0;
  bool operator==(const DieReading&) const = default;
};

struct DieKeyMap {
  std::vector<std::vector<std::string>> cpuClusters;
  std::set<std::string, std::less<>> cpuKeys;

  static DieKeyMap make(std::vector<std::vector<std::string>> clusters);
  static const DieKeyMap& m5Chips();
  static const DieKeyMap& otherChips();
  static const DieKeyMap& forChip(std::string_view chipName);

  bool isWanted(std::string_view key) const;  // a CPU key or a "Tg" key
  bool isComplete(const std::vector<std::string>& keys) const;
  std::vector<DieReading> dieReadings(const std::vector<RawTemperature>& raw) const;

  bool operator==(const DieKeyMap&) const = default;
};

struct DieKeySelection {
  struct Only {
    std::set<std::string> keys;
  };
  struct AllExcept {
    std::set<std::string> keys;
  };
  struct All {};
  std::variant<Only, AllExcept, All> what;

  bool covers(const std::string& key) const;
};

struct DieKeySchedule {
  static constexpr std::int64_t fullReadEvery = 10;

  DieKeyMap keyMap;
  std::set<std::string> hotKeys;
  std::set<DiePart> fullReadParts;
  std::int64_t ticksSinceFullRead = 0;

  DieKeySelection selection() const;
  bool partialReadSuffices(const std::vector<DieReading>& readings) const;
  std::set<std::string> pickHotKeys(const std::vector<DieReading>& readings) const;
  void record(const std::vector<DieReading>& readings, bool full);
};

}  // namespace vorbel
