#pragma once
// Owns the detail window: keeps its selection state, makes the window the first time it is
// shown and keeps it, switches it to a machine and brings it to the front, feeds the selection
// with the machine's board entry and history store while the window can be seen, pauses the
// charts, the sleep-holds reading and the IOReport demand while it is hidden, minimised or
// covered, keeps the chart size and tile layout in step with the settings, and ends the
// layout-editing session when the window closes. Escape closes the window. The recorded-request
// review shows in the same window, in place of the charts. Main thread only.
#include <memory>

#include "MachineSensors/Sampling/IOReportDemand.h"
#include "MonitorModel/AppModel.h"
#include "MonitorModel/AppSettings.h"
#include "MonitorModel/Review/RunReview.h"
#include "MonitorUI/DetailWindow/DetailSelection.h"
#include "MonitorUI/DetailWindow/RunDetailRoot.h"
#include "Platform/Base/Clock.h"
#include "Platform/Base/MainExecutor.h"
#include "Platform/Desktop/Windows/DesktopWindow.h"
#include "Platform/ViewKit/ScrollView.h"
#include "Vorbel/Windows/AppWindows.h"
#include "Vorbel/Windows/SleepHoldsPoller.h"
#include "Vorbel/Windows/WindowPlacement.h"

namespace vorbel {

class HostingView;

class DetailWindowController final : public DetailWindow {
 public:
  static constexpr Size contentSize{1000, 700};

  // `readSleepHolds` runs off the main thread; `ioReport` may be absent. With `review`, the
  // window also offers the recorded requests loaded in it.
  DetailWindowController(AppModel& model, AppSettings& settings, std::shared_ptr<IOReportDemand> ioReport,
                         SleepHoldsPoller::Read readSleepHolds, const Clock& clock, MainExecutor& main,
                         RunReview* review = nullptr, WindowPlacement placement = {});
  ~DetailWindowController() override;

  void show(const MachineID& machine) override;
  bool isSeen() const override { return selection_->isVisible(); }
  bool showsEntryAndHistory(const MachineID& machine) const override {
    return selection_->machine() == machine && selection_->shownEntry() && selection_->shownHistory() != nullptr;
  }

  // The grid's position: none until the window has shown its grid.
  std::optional<double> scrollPosition() const override;
  double scrollableHeight() const override { return scroll_->scrollableLength(); }
  void scrollTo(double offset) override { scroll_->scrollTo(offset); }

  const std::shared_ptr<DetailSelection>& selection() const { return selection_; }
  // Absent until the first show.
  DesktopWindow* window() const { return window_.get(); }
  // After minimising, restoring and every change of what is seen of the window.
  void updateVisibility();
  // What a close does before the window hides.
  void windowWillClose();

 private:
  void makeWindow();
  void refresh();
  void boardChanged();
  void declareDemand(bool seen);
  void syncChartSize();
  void syncLayout();
  void followSlidingCharts();

  AppModel& model_;
  AppSettings& settings_;
  std::shared_ptr<IOReportDemand> ioReport_;
  SleepHoldsPoller::Read readSleepHolds_;
  const Clock& clock_;
  MainExecutor& main_;
  RunReview* review_;
  WindowPlacement placement_;
  std::shared_ptr<DetailSelection> selection_;
  std::shared_ptr<ScrollPosition> scroll_ = std::make_shared<ScrollPosition>();
  RunDetailRoot::ReviewPlace reviewPlace_;
  std::unique_ptr<DesktopWindow> window_;
  HostingView* hosting_ = nullptr;  // the window's content, owned by it
  std::unique_ptr<SleepHoldsPoller> sleepHolds_;
  DetailChartSize lastSavedChartSize_;
  DetailLayout lastSavedLayout_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vorbel
