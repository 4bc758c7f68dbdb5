#include "Vorbel/StatusItem/TrayFallback.h"

#include "Platform/Base/Log.h"
#include "Platform/Desktop/Windows/DesktopWindow.h"

namespace vorbel {

TrayFallback::TrayFallback(Parts parts, Instant start) : parts_(std::move(parts)), noHostSince_(start) {}

TrayFallback::~TrayFallback() = default;

void TrayFallback::sampled(Instant now) {
  if (parts_.hostAvailable && parts_.hostAvailable()) {
    noHostSince_.reset();
    if (isShown()) close();
    return;
  }
  if (!noHostSince_) noHostSince_ = now;
  if (!isShown() && now - *noHostSince_ >= waitForHost) open();
}

bool TrayFallback::isShown() const { return window_ && window_->isVisible(); }

bool TrayFallback::raise() {
  if (!isShown()) return false;
  window_->show();
  return true;
}

void TrayFallback::open() {
  Logger("status-item").info("No tray host appeared: the monitor opens in a window");
  if (!window_) {
    window_ = std::make_unique<DesktopWindow>(title);
    window_->setContent(parts_.makeContent());
    window_->followContentSize();
    // Closing this window quits the app: a key pressed to dismiss a dropdown must not do that.
    window_->setClosesOnEscape(false);
    // The user closed the monitor's only window: the app quits, saving first.
    window_->setOnWillClose([this] {
      if (parts_.setShown) parts_.setShown(false);
      if (parts_.quit) parts_.quit();
    });
  }
  if (parts_.setShown) parts_.setShown(true);
  window_->show();
  if (parts_.toldBefore && !parts_.toldBefore() && parts_.tell) parts_.tell(toldTitle, toldBody);
}

void TrayFallback::close() {
  Logger("status-item").info("A tray host appeared: the monitor moves to the tray");
  window_->hide();
  if (parts_.setShown) parts_.setShown(false);
  if (parts_.showTrayItem) parts_.showTrayItem();
}

}  // namespace vorbel
