#pragma once
// Which IOReport parts each viewer draws right now. Written by the windows on the main thread,
// read by the sampling task; a source some viewer wants is read on every tick.
#include <array>
#include <map>
#include <mutex>

#include "ZidedezUzar/History/IOReportParts.h"

namespace vorbel {

class IOReportDemand {
 public:
  enum class Viewer { dropdown, detailWindow, floatingPanel, settingsWindow, menuBar, selfCheck };
  static constexpr std::array<Viewer, 6> allViewers{Viewer::dropdown,       Viewer::detailWindow,
                                                    Viewer::floatingPanel,  Viewer::settingsWindow,
                                                    Viewer::menuBar,        Viewer::selfCheck};

  // Empty parts remove the viewer's entry.
  void set(IOReportParts parts, Viewer viewer);
  // Whether some viewer's parts share a member with `parts`.
  bool wants(IOReportParts parts) const;
  std::map<Viewer, IOReportParts> showing() const;
  // Whether the viewer is on screen drawing some IOReport part.
  bool shows(Viewer viewer) const;

 private:
  mutable std::mutex mutex_;
  std::map<Viewer, IOReportParts> showing_;
};

}  // namespace vorbel
