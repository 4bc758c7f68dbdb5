#pragma once
// The application's windows as the window router opens them. Each window's controller makes
// its window on first show and keeps it when closed. A window whose controller the application
// does not have yet is absent from the router, and what would open it does nothing.
#include <optional>
#include <string>

#include "ZidedezUzar/Board/MachineID.h"

namespace vorbel {

class FloatingPanelWindow {
 public:
  virtual ~FloatingPanelWindow() = default;
  // Whether the panel exists and is visible now.
  virtual bool isVisible() const = 0;
  // Whether the panel counts as open (its presence flag, set by open and close).
  virtual bool isOpen() const = 0;
  virtual void open() = 0;
  // With `remember`, the next launch does not reopen it.
  virtual void close(bool remember) = 0;
};

class DetailWindow {
 public:
  virtual ~DetailWindow() = default;
  // Selects the machine and brings the window to the front.
  virtual void show(const MachineID& machine) = 0;
  // What the self-check reads of the window's model: whether it counts as seen (its charts
  // run), and whether it shows the machine's entry with its history.
  virtual bool isSeen() const { return false; }
  virtual bool showsEntryAndHistory(const MachineID&) const { return false; }
  // The grid's scroll position in points from the top, none without a scroll view; how far
  // its content reaches below the visible part; scrolling it there.
  virtual std::optional<double> scrollPosition() const { return std::nullopt; }
  virtual double scrollableHeight() const { return 0; }
  virtual void scrollTo(double) {}
};

class SettingsWindow {
 public:
  virtual ~SettingsWindow() = default;
  virtual void show() = 0;
  // Clears the search and shows the AI models page.
  virtual void showAIModels() = 0;
  // Clears the search and shows the floating panel's layouts page.
  virtual void showFloatingPanelLayouts() { show(); }
};

class SpeedTestWindow {
 public:
  virtual ~SpeedTestWindow() = default;
  virtual void show() = 0;
};

}  // namespace vorbel
