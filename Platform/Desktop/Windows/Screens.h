#pragma once
// The connected screens, their frames and visible frames (without panels and docks) in the
// y-up screen space, and a stable identifier per display that survives reconnection and
// restarts (it stands where a display's UUID would).
#include "Platform/Desktop/Windows/ScreenSpace.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorbel {

struct ScreenInfo {
  std::string id;  // empty when the display cannot be told apart from others
  std::string name;
  Rect frame;
  Rect visibleFrame;
  double scale = 1;  // device pixels per point
  bool operator==(const ScreenInfo&) const = default;
};

// From the display's EDID facts, else its connector: "EDID:maker:model:serial",
// "model@connector", or the connector name alone; empty when nothing is known.
std::string screenIdentifier(const std::string& manufacturer, const std::string& model,
                             const std::string& serial, const std::string& connector);

class Screens {
 public:
  virtual ~Screens() = default;
  // The primary screen first (the one y = 0 is measured on), then the others in Qt's order.
  virtual std::vector<ScreenInfo> screens() const = 0;
  virtual std::optional<Point> pointer() const = 0;  // none where the pointer cannot be read
  virtual ScreenSpace space() const = 0;
  // Called on the main thread after a screen came, went or changed its geometry or scale.
  virtual void setOnChange(std::function<void()> onChange) = 0;
};

// The screens of the running Qt application.
class QtScreens final : public Screens {
 public:
  QtScreens();
  ~QtScreens() override;
  std::vector<ScreenInfo> screens() const override;
  std::optional<Point> pointer() const override;
  ScreenSpace space() const override;
  void setOnChange(std::function<void()> onChange) override;

 private:
  struct Watch;
  std::unique_ptr<Watch> watch_;
};

// A fixed list of screens for tests of the app's placement code.
class FakeScreens final : public Screens {
 public:
  std::vector<ScreenInfo> list;
  std::optional<Point> pointerAt;
  double primaryBottom = 0;
  std::function<void()> onChange;

  std::vector<ScreenInfo> screens() const override { return list; }
  std::optional<Point> pointer() const override { return pointerAt; }
  ScreenSpace space() const override { return ScreenSpace(primaryBottom); }
  void setOnChange(std::function<void()> callback) override { onChange = std::move(callback); }
};

}  // namespace vorbel
