#pragma once
// The settings window's documentation pictures, each a whole window over a made-up scene of
// its own (page, search, focused control, board, settings), and the welcome window's. Every
// scene keeps its settings in a private store of its own, in a scratch folder removed when the
// process ends, so building the pictures never touches the user's settings.
#include <chrono>

#include "MonitorModel/LoginItemService.h"
#include "Vorbel/Screenshots/ScreenshotEntry.h"

namespace vorbel {

namespace SettingsScreenshots {
const ScreenshotEntries& entries();
}  // namespace SettingsScreenshots

namespace WelcomeScreenshots {
const ScreenshotEntries& entries();
// 09:41 on 4 November 2026 in the made-up data's time zone, the one every picture is drawn in.
std::chrono::system_clock::time_point welcomeClock();
}  // namespace WelcomeScreenshots

// A login item whose status never changes, whatever is asked of it.
class FixedLoginService final : public LoginItemService {
 public:
  explicit FixedLoginService(LoginItemStatus status) : status_(status) {}
  LoginItemStatus status() const override { return status_; }
  Expected<void, std::string> registerItem() override { return {}; }
  Expected<void, std::string> unregisterItem() override { return {}; }
  void openLoginItems() override {}

 private:
  LoginItemStatus status_;
};

}  // namespace vorbel
