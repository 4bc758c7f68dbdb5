#pragma once
// What the loaded-models tile says about a machine: whether Ollama is watched, installed and
// running, which models each local runner holds, how big each is on one shared bar scale, and
// whether each fits (with the next step when it does not). A pure function of what it reads of
// the board entry and of the fit rule, rebuilt on every render.
#include "MonitorModel/Settings/ModelVerdict.h"
#include "ZidedezUzar/Board/MachineEntry.h"
#include "ZidedezUzar/LocalAI/FitRule.h"
#include "ZidedezUzar/LocalAI/LoadedModelGroup.h"
#include "ZidedezUzar/LocalAI/RunnerKind.h"
#include "ZidedezUzar/Snapshot/StatText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vorbel {

using Tile20Fit = ModelFit;

// The tile body's cases.
struct Tile20NotRunning {
  bool canStart = false;  // the Ollama application is installed and can be opened from the tile
  std::optional<std::string> detail;
  bool operator==(const Tile20NotRunning&) const = default;
};
struct Tile20Offline { bool operator==(const Tile20Offline&) const = default; };
struct Tile20Off { bool operator==(const Tile20Off&) const = default; };  // watching Ollama is off
struct Tile20NotInstalled { bool operator==(const Tile20NotInstalled&) const = default; };
struct Tile20NothingLoaded { bool operator==(const Tile20NothingLoaded&) const = default; };
struct Tile20Verdict {
  Tile20Fit fit = Tile20Fit::fits;
  std::string reason;
  std::optional<std::string> next;         // the advice
  std::optional<std::string> nextCommand;  // a command to copy that carries it out; only with `next`
  bool operator==(const Tile20Verdict&) const = default;
};
struct Tile20Row {
  int id = 0;  // position in its group
  std::string name;
  StatText size;
  double barShare = 0;
  bool isOverScale = false;
  std::string legend;
  std::optional<std::string> details;
  std::optional<std::string> unloads;
  std::optional<Tile20Verdict> verdict;
  std::string reason;
  bool operator==(const Tile20Row&) const = default;
};
struct Tile20Group {
  RunnerKind id = RunnerKind::ollama;
  std::string name;
  std::vector<Tile20Row> rows;
  bool operator==(const Tile20Group&) const = default;
};
struct Tile20Groups {  // at least one runner has at least one model loaded
  std::vector<Tile20Group> groups;
  bool operator==(const Tile20Groups&) const = default;
};

// What the model reads of a machine; nothing of a machine that is not live. Each loaded
// model's unload countdown is read as the words it shows at the sample's time, so two samples
// that leave the models and their shown countdowns alone read alike.
struct Tile20Reading {
  bool offline = false;
  std::optional<MemoryStats> memory;  // its total, used bytes and pressure level only
  std::optional<std::uint64_t> gpuLimit;
  bool ollamaAnswers = false;  // Ollama sent its list, loaded models or none
  std::optional<OllamaAbsence> absence;
  std::vector<LoadedModelGroup> groups;  // Ollama's first, then every other runner's with models
  std::vector<std::optional<std::string>> unloads;  // "Unloads in 4 min", one a model in the groups' order

  static Tile20Reading of(const MachineEntry& entry);
  bool operator==(const Tile20Reading&) const = default;
};

struct Tile20LoadedModelsModel {
  using Verdict = Tile20Verdict;
  using Row = Tile20Row;
  using Group = Tile20Group;
  using NotRunning = Tile20NotRunning;
  using Groups = Tile20Groups;
  using Offline = Tile20Offline;
  using Off = Tile20Off;
  using NotInstalled = Tile20NotInstalled;
  using NothingLoaded = Tile20NothingLoaded;
  using Content = std::variant<NotRunning, Groups, Offline, Off, NotInstalled, NothingLoaded>;

  std::optional<std::string> pool;  // "16 GB memory"
  Content content;
  std::optional<std::string> scaleNote;

  Tile20LoadedModelsModel(const Tile20Reading& reading, const FitRule& rule);
  Tile20LoadedModelsModel(const MachineEntry& entry, const FitRule& rule)
      : Tile20LoadedModelsModel(Tile20Reading::of(entry), rule) {}
  bool operator==(const Tile20LoadedModelsModel&) const = default;
};


}  // namespace vorbel
