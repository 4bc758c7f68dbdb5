#pragma once
// What the floating panel shows, kept up to date from the machine board while the panel is
// open: one card model per machine, the one warning each live machine raises, and the heat
// level of each cell that can run hot, held for a while after it cooled down. It follows the
// board by observation only while live; after setLive(false) it stops at the next board change.
// Main thread only.
#include "MonitorUI/CardModel/LastSeenFormat.h"
#include "MonitorUI/CardModel/MachineCardModel.h"
#include "MonitorUI/FloatingPanel/HeatFilterHold.h"
#include "Platform/Base/Clock.h"
#include "Platform/Base/MainExecutor.h"
#include "Platform/Base/Observable.h"
#include "ZidedezUzar/Board/MachineBoard.h"
#include "ZidedezUzar/Layouts/FloatingPanelWarning.h"

#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vorbel {

class FloatingPanelModel : public Observable {
 public:
  // Reading the board through `board` is what the model follows, so it should read an
  // observable model. The change callback may come from any thread; the rebuild runs on `main`.
  FloatingPanelModel(std::function<MachineBoard()> board, std::function<Instant()> now, MainExecutor& main,
                     std::function<LastSeenFormat()> lastSeenFormat = LastSeenFormat::currentShortTime);
  ~FloatingPanelModel();

  const std::vector<MachineCardModel>& rows() const { return rows_.get(); }
  const std::map<MachineID, FloatingPanelWarning>& warnings() const { return warnings_.get(); }
  const std::map<MachineID, HeldLevels>& heldLevels() const { return heldLevels_.get(); }
  bool isLive() const { return isLive_.get(); }
  // Whether a board observation is armed and has not fired yet.
  bool isWatching() const { return isWatching_; }

  void setLive(bool live);

 private:
  MachineBoard readTracked();
  void boardChanged();
  void rebuild(const MachineBoard& board);
  std::map<MachineID, FloatingPanelWarning> warningsOf(const std::vector<MachineCardModel>& rows);
  std::map<MachineID, HeldLevels> heldLevelsOf(const std::vector<MachineCardModel>& rows);

  Observed<std::vector<MachineCardModel>> rows_{registrar()};
  Observed<std::map<MachineID, FloatingPanelWarning>> warnings_{registrar()};
  Observed<std::map<MachineID, HeldLevels>> heldLevels_{registrar()};
  Observed<bool> isLive_{registrar(), false};
  std::function<MachineBoard()> board_;
  std::function<Instant()> now_;
  MainExecutor& main_;
  std::function<LastSeenFormat()> lastSeenFormat_;
  bool isWatching_ = false;
  std::unordered_map<MachineID, FloatingPanelWarningWatch> watches_;
  std::unordered_map<MachineID, HeatFilterHold> holds_;
  // Work posted to the main thread checks it before touching the model.
  std::shared_ptr<FloatingPanelModel*> self_ = std::make_shared<FloatingPanelModel*>(this);
};

}  // namespace vorbel
