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
                                           MainExecutor& main, AppearanceSource* appearance)
    : model_(model), settings_(settings), dropdown_(dropdown), main_(main), appearance_(appearance) {
  if (appearance_) {
    scheme_ = appearance_->current().scheme;
    appearance_->setOnChange([this, alive = std::weak_ptr<int>(alive_)](const Appearance& now) {
      if (alive.expired()) return;
      scheme_ = now.scheme;
      draw();
    });
  }
  room_ = item_.iconRoom();
  shown_ = steadier_.strip(model_.board(), settings_.menuBarLayout(), settings_.menuBarLabels());
  measure();
  item_.setOnClick([this](const StatusItemClick& click) { buttonClicked(click); });
  item_.show();
  checkRoom();
  followChanges(
      main_, std::weak_ptr<const void>(alive_), [this] { return stripState(); },
      [this](const StripState& state) {
        applyTooltip(state.tooltip);
        applyStrip(state.strip, state.spoken);
        // Trays say nothing when they resize their slots; a look once a sample is enough.
        checkRoom();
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
  const double width = fittingWidth(stripView(), scheme_);
  if (std::abs(width - length_) > 0.5) length_ = width;
  refit();
  draw();
}

void StatusItemController::checkRoom() {
  const StatusItem::IconRoom room = item_.iconRoom();
  if (room == room_) return;
  room_ = room;
  refit();
  draw();
}

void StatusItemController::refit() { fitted_ = fitStrip(shown_, length_, room_.size, scheme_); }

View StatusItemController::stripView() const { return View(MenuBarStripView{shown_, true}); }

void StatusItemController::draw() {
  TrayContent content{fitted_.fit.applied(shown_), fitted_, room_, scheme_};
  if (drawn_ == content) return;
  drawn_ = content;
  ++redraws_;
  // Hosts that say no size draw square icons of different sizes; they get a second picture
  // of double density to scale down from.
  std::vector<double> ratios{screenPixelRatio()};
  if (!room_.fromHost) ratios.push_back(2 * ratios.front());
  std::vector<QImage> pictures;
  for (double ratio : ratios) {
    // A strip of no width would leave nothing to click: the app's mark stands in.
    pictures.push_back(length_ > 0 ? fittedStripPicture(shown_, fitted_, room_.size, ratio, scheme_)
                                   : appMarkPicture(room_.size, ratio));
  }
  item_.setImages(pictures);
}

void StatusItemController::buttonClicked(const StatusItemClick& click) {
  if (dropdown_.isVisible()) {
    dropdown_.close();
  } else {
    dropdown_.show(click.anchor);
  }
}

}  // namespace vorbel
