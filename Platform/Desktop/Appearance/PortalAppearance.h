#pragma once
// The appearance from the desktop portal's Settings interface on the session bus: asked once at
// construction and its answers taken in at the first reading, so the app goes on building itself
// meanwhile (a portal that does not answer within the limit, a second, leaves the dark default);
// followed through SettingChanged while the app runs.
#include "Platform/Desktop/Appearance/Appearance.h"
#include "Platform/Desktop/DBus/BusConnection.h"

#include <chrono>
#include <memory>

namespace vorbel {

class PortalAppearance final : public AppearanceSource {
 public:
  explicit PortalAppearance(BusAddress bus = BusAddress::session(),
                            std::chrono::milliseconds startReadLimit = std::chrono::seconds(1));
  ~PortalAppearance() override;

  Appearance current() const override;
  void setOnChange(std::function<void(const Appearance&)> onChange) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vorbel
