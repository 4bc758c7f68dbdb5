#pragma once
// The appearance from the desktop portal's Settings interface on the session bus: read once at
// start (a portal that does not answer within a second leaves the dark default) and followed
// through SettingChanged while the app runs.
#include "Platform/Desktop/Appearance/Appearance.h"
#include "Platform/Desktop/DBus/BusConnection.h"

#include <memory>

namespace vorbel {

class PortalAppearance final : public AppearanceSource {
 public:
  explicit PortalAppearance(BusAddress bus = BusAddress::session());
  ~PortalAppearance() override;

  Appearance current() const override;
  void setOnChange(std::function<void(const Appearance&)> onChange) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vorbel
