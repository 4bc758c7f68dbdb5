#include "Vorbel/StatusItem/StatusItemController.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

#include "MonitorUI/MenuBar/MenuBarStripView.h"
#include "Vorbel/StatusItem/TrayPicture.h"
#include "Vorbel/Startup/Following.h"

namespace vorbel {

namespace {

double screenPixelRatio() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->devicePixelRatio() : 1.0;
}

}  // namespace

StatusItemController::StatusItemController(AppModel& model, AppSettings& settings, DropdownController& dropdown,
                                           MainExecutor& main)
    : model_(model), settings_(settings), dropdown_(dropdown), main_(main) {
  shown_ = steadier_.strip(model_.board(), settings_.menuBarLayout(), settings_.menuBarLabels());
  measure();
  item_.setOnClick([this](const StatusItemClick& click) { buttonClicked(click); });
  item_.show();
  followChanges(
      main_, std::weak_ptr<const void>(alive_), [this] { return stripState(); },
      [this](const StripState& state) {
        applyTooltip(state.tooltip);
        applyStrip(state.strip, state.spoken);
      });
}

StatusItemController::~StatusItemController() { alive_.reset(); }

StatusItemController::StripState StatusItemController::stripState() {
  // The unit is read only so that a change of it builds the strip again in the new unit.
  (void)settings_.temperatureUnit();
  const MenuBarLayout& layout = settings_.menuBarLayout();
  const MachineBoard& board = model_.board();
  const MenuBarLabels labels = settings_.menuBarLabels();
  MenuBarStripModel strip = steadier_.strip(board, layout, labels);
  return {std::move(strip), MenuBarStripModel::accessibilityLabel(board, layout),
          MenuBarStripModel::tooltip(board, layout)};
}

void StatusItemController::applyTooltip(const std::string& tooltip) {
  if (tooltip == tooltip_) return;
  tooltip_ = tooltip;
  item_.setToolTip(tooltip_, spoken_);
}

void StatusItemController::applyStrip(const MenuBarStripModel& strip, const std::string& spoken) {
  if (spoken != spoken_) {
    spoken_ = spoken;
    item_.setToolTip(tooltip_, spoken_);
  }
  if (strip == shown_) return;
  shown_ = strip;
  draw();
  measureIfLayoutChanged();
}

void StatusItemController::measureIfLayoutChanged() {
  if (measuredLayout_ && *measuredLayout_ == shown_.layout()) return;
  if (measurePending_) return;
  measurePending_ = true;
  main_.post([this, alive = std::weak_ptr<int>(alive_)] {
    if (!alive.expired()) measure();
  });
}

void StatusItemController::measure() {
  measurePending_ = false;
  ++measures_;
  measuredLayout_ = shown_.layout();
  const double width = fittingWidth(stripView());
  if (std::abs(width - length_) > 0.5) {
    length_ = width;
    draw();
  }
}

View StatusItemController::stripView() const { return View(MenuBarStripView{shown_, true}); }

void StatusItemController::draw() {
  ++redraws_;
  const Size icon = item_.iconSize();
  // A strip of no width would leave nothing to click: the app's mark stands in.
  if (length_ <= 0) {
    item_.setImage(appMarkPicture(icon, screenPixelRatio()));
    return;
  }
  item_.setImage(trayPicture(stripView(), Size{length_, icon.height}, screenPixelRatio()));
}

void StatusItemController::buttonClicked(const StatusItemClick& click) {
  if (dropdown_.isVisible()) {
    dropdown_.close();
  } else {
    dropdown_.show(click.anchor);
  }
}

}  // namespace vorbel
