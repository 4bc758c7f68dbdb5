/*
 * Moves the monitor between the tray and a window of its own. The periodic sampled() call drives
 * both moves: it asks for a host, keeps the time since one was last missing, and calls open() or
 * close(). The window is built at the first open() and merely hidden by close(), so isShown()
 * tests visibility, not existence. offersRestart_ links sampled() to the notice, whose body()
 * reads it and whose button calls restart().
 */
#include "Vorbel/StatusItem/TrayFallback.h"

#include "MonitorUI/Controls/AppButton.h"
#include "MonitorUI/Controls/KeyboardStop.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/Base/Log.h"
#include "Platform/Desktop/Windows/DesktopWindow.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "Vorbel/Dropdown/DropdownView.h"

namespace vorbel {

// The wait counts from the app's start, not from the first sample: a sample at 4.9 s opens
// nothing, one at 5 s does.
TrayFallback::TrayFallback(Parts parts, Instant start) : parts_(std::move(parts)), noHostSince_(start) {}

// Defined here because the header only declares DesktopWindow, and unique_ptr needs the complete
// type to delete it.
TrayFallback::~TrayFallback() = default;

void TrayFallback::sampled(Instant now) {
  if (parts_.hostAvailable && parts_.hostAvailable()) {
    // Forgetting the time gives a host that vanishes later a full new wait, counted from the first
    // sample that misses it.
    noHostSince_.reset();
    if (isShown()) close();
    return;
  }
  if (!noHostSince_) noHostSince_ = now;
  if (!isShown() && now - *noHostSince_ >= waitForHost) open();
  // Asked after open(), so a window opened by this sample can carry the offer at once.
  const bool offers = isShown() && parts_.otherKindHostAvailable && parts_.otherKindHostAvailable();
  // Compares with the old value, so it must precede the set below; the log then gets one line per
  // appearance, not one per sample.
  if (offers && !offersRestart()) {
    Logger("status-item").info("A tray of the kind the item does not speak appeared: a restart is offered");
  }
  offersRestart_.set(offers);
}

void TrayFallback::restart() {
  Logger("status-item").info("Restarting to move to the tray");
  if (parts_.restart) parts_.restart();
}

bool TrayFallback::isShown() const { return window_ && window_->isVisible(); }

bool TrayFallback::raise() {
  if (!isShown()) return false;
  window_->show();
  return true;
}

void TrayFallback::open() {
  Logger("status-item").info("No tray host appeared: the monitor opens in a window");
  // Later opens reuse this window and its content, whose notice and close handler hold a raw
  // pointer to this object.
  if (!window_) {
    window_ = std::make_unique<DesktopWindow>(title);
    window_->setContent(parts_.makeContent(View(TrayRestartNotice{this})));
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
  // sampled() returns right after close() and never reaches its own update of the offer, so it is
  // withdrawn here.
  offersRestart_.set(false);
  if (parts_.setShown) parts_.setShown(false);
  if (parts_.showTrayItem) parts_.showTrayItem();
}

View TrayRestartNotice::body() const {
  if (!fallback->offersRestart()) return EmptyView();
  const Theme::Colors& colors = Theme::colors(ColorScheme::dark);
  // Captures the pointer, not the notice, so the button's action does not depend on this notice
  // value staying alive.
  std::function<void()> restart = [owner = fallback] { owner->restart(); };
  View button = keyboardStop(View(AppButton(TrayFallback::restartButton, AppButton::Size::compact,
                                            AppButton::Role::prominent, std::nullopt, std::nullopt, false, false,
                                            false, restart)),
                             TrayFallback::restartButton);
  return HStack(VerticalAlignment::center, 12,
                {Text(TrayFallback::restartNotice)
                     .font(Font::system(12))
                     .foregroundStyle(colors.text1)
                     .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()}),
                 std::move(button).fixedSize()})
      .padding(10)
      .background(ShapeStyle(colors.button), RoundedRectangle(10))
      .padding(Edge::horizontal, DropdownView::padding)
      .padding(Edge::top, DropdownView::padding)
      .frame(FixedFrame{.width = DropdownView::width})
      .colorScheme(ColorScheme::dark);
}

}  // namespace vorbel
