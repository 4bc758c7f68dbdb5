#include "Vorbel/StatusItem/StatusItemController.h"

#include <QGuiApplication>
#include <QScreen>

#include "Vorbel/StatusItem/TrayPicture.h"

namespace vorbel {

namespace {

double screenPixelRatio() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->devicePixelRatio() : 1.0;
}

}  // namespace

StatusItemController::StatusItemController(AppModel& model, AppSettings& settings, DropdownController& dropdown)
    : model_(model), settings_(settings), dropdown_(dropdown) {
  showPicture();
  applyTooltip("Vorbel");
  item_.setOnClick([this](const StatusItemClick& click) { buttonClicked(click); });
  item_.show();
}

void StatusItemController::showPicture() { item_.setImage(appMarkPicture(item_.iconSize(), screenPixelRatio())); }

void StatusItemController::buttonClicked(const StatusItemClick& click) {
  if (dropdown_.isVisible()) {
    dropdown_.close();
  } else {
    dropdown_.show(click.anchor);
  }
}

void StatusItemController::applyTooltip(const std::string& tooltip) {
  if (tooltip == tooltip_) return;
  tooltip_ = tooltip;
  item_.setToolTip(tooltip_, spoken_);
}

void StatusItemController::applySpokenLabel(const std::string& spoken) {
  if (spoken == spoken_) return;
  spoken_ = spoken;
  item_.setToolTip(tooltip_, spoken_);
}

}  // namespace vorbel
