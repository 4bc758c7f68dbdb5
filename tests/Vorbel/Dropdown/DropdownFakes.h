/*
 * Lets a test play the desktop: the surface keeps the callbacks it is given, and the test calls
 * them as a key press, an outside click or a size change would. Both fakes write to an event list
 * that the test owns, and record no events until one is set.
 */
#pragma once
// Stand-ins for the dropdown's windows and model: they record what the controller asked.
#include <string>
#include <vector>

#include "Vorbel/Dropdown/DropdownCards.h"
#include "Vorbel/Dropdown/DropdownSurface.h"

namespace vorbel::testing {

class FakeDropdownSurface final : public DropdownSurface {
 public:
  std::vector<std::string>* events = nullptr;
  Rect shownFrame;
  // Changing this tells nobody; a test calls onResized itself afterwards.
  double contentHeight = 300;
  bool visible = false;
  // Counts repeated frames too, so a needless set shows up.
  int frameSets = 0;
  std::function<bool(const PanelKeyPress&)> onKey;
  std::function<void()> onDismissed;
  std::function<void()> onResized;

  Rect frame() const override { return shownFrame; }
  void setFrame(const Rect& frame) override {
    shownFrame = frame;
    ++frameSets;
    note("frame");
  }
  double fittingHeight() const override { return contentHeight; }
  void show() override {
    visible = true;
    note("show");
  }
  void hide() override {
    visible = false;
    note("hide");
  }
  bool isVisible() const override { return visible; }
  void setOnKey(std::function<bool(const PanelKeyPress&)> callback) override { onKey = std::move(callback); }
  void setOnDismissed(std::function<void()> callback) override { onDismissed = std::move(callback); }
  void setOnContentResized(std::function<void()> callback) override { onResized = std::move(callback); }

  // What the desktop does on an outside click: the panel is hidden, then told.
  void dismiss() {
    // Set directly and not through hide(), so no "hide" is noted that the controller did not ask
    // for.
    visible = false;
    if (onDismissed) onDismissed();
  }

 private:
  void note(const std::string& event) {
    if (events) events->push_back(event);
  }
};

class FakeDropdownCards final : public DropdownCards {
 public:
  std::vector<std::string>* events = nullptr;
  bool open = false;
  std::vector<MachineID> toggled;

  bool isOpen() const override { return open; }
  // Notes every call, also one that changes nothing, so closing twice shows as two events.
  void setOpen(bool value) override {
    open = value;
    if (events) events->push_back(value ? "open" : "closed");
  }
  void toggleExpanded(const MachineID& id) override { toggled.push_back(id); }
};

}  // namespace vorbel::testing
