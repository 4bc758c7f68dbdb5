#pragma once
// Owns the floating panel: makes it on the first opening and keeps it, opens and closes it,
// remembers whether it was open and reopens it at the next launch, places it on the right
// display and remembers where the user dragged it on each one (written 0.5 s after a drag),
// keeps it sized to its content, lets its rows follow the board and declares the sampler parts
// its readings need only while it can be seen, answers its context menu, and on a first run
// picks the general or the local-AI layout from this machine's first samples. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "MachineSensors/Sampling/IOReportDemand.h"
#include "MonitorModel/AppModel.h"
#include "MonitorModel/AppSettings.h"
#include "MonitorUI/FloatingPanel/FloatingPanelModel.h"
#include "MonitorUI/FloatingPanel/FloatingPanelSpots.h"
#include "Platform/Base/Clock.h"
#include "Platform/Base/DefaultsStore.h"
#include "Platform/Base/MainExecutor.h"
#include "Platform/Base/Observable.h"
#include "Platform/Base/Task.h"
#include "Platform/Desktop/Windows/Screens.h"
#include "Vorbel/Windows/AppWindows.h"
#include "Vorbel/Windows/FloatingPanelSurface.h"
#include "ZidedezUzar/Layouts/FloatingPanelFirstRun.h"

namespace vorbel {

class WindowRouter;

class FloatingPanelController final : public FloatingPanelWindow, public Observable {
 public:
  static constexpr std::string_view wasOpenKey = "floatingPanelWasOpen";
  static constexpr std::string_view spotsKey = "floatingPanelSpots";
  static constexpr std::string_view legacyTopLeftKey = "floatingPanelTopLeft";
  static constexpr std::string_view openArgument = "-openFloatingPanel";
  static constexpr Duration dragSaveDelay = std::chrono::milliseconds(500);
  static constexpr Duration statusLineDelay = std::chrono::seconds(1);
  static constexpr Duration firstRunRetry = std::chrono::seconds(1);
  static constexpr int firstRunTries = 10;
  // The level written in the status line: the floating window level.
  static constexpr int floatingLevel = 3;

  struct Services {
    const Screens& screens;
    MainExecutor& main;
    const Clock& clock;  // the continuous clock
    std::shared_ptr<IOReportDemand> ioReport;  // none: nothing is declared
    std::vector<std::string> arguments;
    MakeFloatingPanelSurface makeSurface;
    // The launch status line; standard error when empty.
    std::function<void(const std::string&)> writeStatus;
  };

  // Every reference must outlive the controller.
  FloatingPanelController(AppModel& model, AppSettings& settings, DefaultsStore& defaults, Services services);
  ~FloatingPanelController() override;

  void setRouter(WindowRouter* router) { router_ = router; }

  bool isVisible() const override { return panel_ && panel_->isVisible(); }
  bool isOpen() const override { return isOpen_.get(); }
  void open() override;
  void close(bool remember) override;

  // Launching has finished: reopens the panel when asked to or when it was open at quit.
  void openAfterLaunch();
  void screensChanged();
  void appWillTerminate() { flushPendingDragSave(); }

  FloatingPanelMenu contextMenu() const;
  void pickLayout(const std::string& layoutID);
  void editLayouts();
  void openDetails();
  void closeFromMenu() { close(true); }
  void showDetail(const MachineID& machine);
  void requestResize();

  FloatingPanelModel& rows() { return rows_; }
  bool isSeen() const { return isSeen_; }
  const FloatingPanelSurface* panel() const { return panel_.get(); }
  bool hasPendingDragSave() const { return pendingDragSave_.isRunning(); }
  bool isChoosingFirstRunLayout() const { return choosingFirstRun_; }
  // The launch status line for the panel as it stands.
  std::string statusLine() const;

 private:
  FloatingPanelHooks hooks();
  Size fittingSize() const;
  std::vector<FloatingPanelDisplay> currentDisplays() const;
  std::vector<Rect> visibleFrames() const;
  Rect frameForOpening();
  // Where the panel opens at its whole size, before it is fitted to its screen.
  Rect unfittedFrameForOpening();
  FloatingPanelSpots loadSpots(Size size, const std::vector<FloatingPanelDisplay>& displays);
  void saveSpots(const FloatingPanelSpots& spots);
  std::optional<Point> legacyTopLeft() const;
  void updateLiveState(bool seen);
  void declareDemand();
  void moved(bool byDrag);
  void recordSpot();
  void flushPendingDragSave();
  void startFirstRunChoiceIfNeeded();
  void tryFirstRunChoice();
  void applyFirstRunVerdict(FloatingPanelFirstRun::Verdict verdict);
  // Stops a running choice and clears the pending flag, so no later launch makes it either.
  void endFirstRunChoice();
  std::optional<MachineID> machineToOpen() const;
  // Runs `work` on the main thread `delay` after now, unless the task is cancelled first.
  Task after(Duration delay, std::function<void()> work, bool evenIfCutShort = false);

  AppModel& model_;
  AppSettings& settings_;
  DefaultsStore& defaults_;
  Services services_;
  WindowRouter* router_ = nullptr;
  Observed<bool> isOpen_{registrar(), false};
  FloatingPanelModel rows_;
  std::unique_ptr<FloatingPanelSurface> panel_;
  bool isSeen_ = false;
  bool resizePending_ = false;
  // The panel stands at its default spot, its top-right corner near the screen's, and has not
  // been dragged since: a new size (the first-run layout choice, a grown row) keeps that corner
  // instead of the top-left one.
  bool keepsTopRight_ = false;
  Task pendingDragSave_;
  bool choosingFirstRun_ = false;
  int firstRunTried_ = 0;
  Task firstRunChoice_;
  Task statusLineTask_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vorbel
