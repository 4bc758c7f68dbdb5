#include "Vorbel/StatusItem/StatusItemController.h"

#include <cmath>
#include <cstdlib>

#include "MonitorUI/MenuBar/MenuBarStripView.h"
#include "MonitorUI/Review/RunPerformanceCard.h"
#include "Vorbel/StatusItem/TrayPicture.h"
#include "Vorbel/Startup/Following.h"

namespace vorbel {

namespace {

// Hosts that say no size draw square icons of different sizes; they get a second picture of
// double density to scale down from.
std::vector<double> pictureRatios(const StatusItem::IconRoom& room) {
  std::vector<double> ratios{room.pixelRatio};
  if (!room.fromHost) ratios.push_back(2 * ratios.front());
  return ratios;
}

}  // namespace

StatusItemController::StatusItemController(AppModel& model, AppSettings& settings, DropdownController& dropdown,
                                           MainExecutor& main, AppearanceSource* appearance,
                                           PaletteScheme paletteScheme, RunReview* review)
    : model_(model),
      settings_(settings),
      dropdown_(dropdown),
      main_(main),
      appearance_(appearance),
      paletteScheme_(std::move(paletteScheme)),
      review_(review) {
  lookFor(appearance_ ? appearance_->current() : Appearance{});
  if (appearance_) {
    appearance_->setOnChange([this, alive = std::weak_ptr<int>(alive_)](const Appearance& now) {
      if (!alive.expired()) lookAgain(now);
    });
  }
  if (paletteScheme_) {
    paletteWatch_ = std::make_unique<PaletteWatch>([this] { lookAgain(appearance_ ? appearance_->current() : Appearance{}); });
  }
  room_ = item_.iconRoom();
  shown_ = steadier_.strip(model_.board(), settings_.menuBarLayout(), settings_.menuBarLabels());
  refit();
  draw();
  item_.setOnClick([this](const StatusItemClick& click) { buttonClicked(click); });
  item_.setOnRoomChanged([this] { checkRoom(); });
  dropdown_.setOnShownChanged([this](bool shown) {
    // The strip's picture changes only when its highlight does; the recorded-run item is
    // drawn again either way, as rarely as the dropdown opens.
    draw();
    drawSpeedItem();
    offerToolTips(!shown);
    if (!shown) openedUnder_ = ClickedItem::strip;
  });
  item_.show();
  checkRoom();
  followChanges(
      main_, std::weak_ptr<const void>(alive_), [this] { return stripState(); },
      [this](const StripState& state) {
        applyTooltip(state.tooltip);
        applyStrip(state.strip, state.spoken);
        // Only an XEmbed tray's window tells the item when its slot is resized, and asking
        // costs a round trip to the display: a look every few samples is enough for the rest.
        if (++samplesSinceRoomCheck_ >= roomCheckEvery) {
          samplesSinceRoomCheck_ = 0;
          checkRoom();
        }
      });
  if (review_) {
    followChanges(
        main_, std::weak_ptr<const void>(alive_), [this] { return speedItemTexts(); },
        [this](const std::optional<SpeedItemTexts>& texts) { applySpeedItem(texts); });
  }
}

StatusItemController::~StatusItemController() {
  dropdown_.setOnShownChanged({});
  alive_.reset();
}

void StatusItemController::lookFor(const Appearance& appearance) {
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  look_ = TrayLook::forPanel(
      panelScheme(appearance, paletteScheme_ ? paletteScheme_() : std::nullopt, desktop ? desktop : ""));
}

void StatusItemController::lookAgain(const Appearance& appearance) {
  const TrayLook before = look_;
  lookFor(appearance);
  if (look_ == before) return;
  refit();
  draw();
  drawSpeedItem();
}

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
  const double width = fittingWidth(stripView(), look_.scheme);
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

void StatusItemController::refit() { fitted_ = fitStrip(shown_, length_, room_.size, look_.scheme); }

View StatusItemController::stripView() const { return View(MenuBarStripView{shown_, true}); }

bool StatusItemController::stripReads() const { return shown_.slots.empty() || TrayStripFit::showsAReading(shown_); }

void StatusItemController::draw() {
  // The strip is measured when it is first drawn: measuring lays out its texts, which the mark
  // standing in until a reading comes (the item's first picture among them) does without.
  if (!measuredLayout_ && stripReads()) {
    measure();
    return;
  }
  const bool marked = highlighted() == ClickedItem::strip;
  // A strip of no width would leave nothing to click, and one of which this machine reads
  // nothing would be dashes or empty tracks: the app's mark stands in.
  const bool showsMark = length_ <= 0 || !stripReads();
  TrayContent content{fitted_.fit.applied(shown_), fitted_, room_, look_, marked, showsMark};
  if (drawn_ == content) return;
  drawn_ = content;
  ++redraws_;
  std::vector<QImage> pictures;
  for (double ratio : pictureRatios(room_)) {
    QImage picture = showsMark ? appMarkPicture(room_.size, ratio)
                               : fittedStripPicture(shown_, fitted_, room_.size, ratio, look_.scheme, &bareSize_);
    if (look_.edged) picture = withContrastEdge(picture);
    pictures.push_back(marked ? withHighlight(picture, look_.scheme) : std::move(picture));
  }
  picture_ = pictures.front();
  item_.setImages(pictures);
}

void StatusItemController::offerToolTips(bool offered) {
  // A host keeps a tooltip up while the pointer rests on the item, over the dropdown below it.
  item_.setToolTipOffered(offered);
  if (speedItem_) speedItem_->setToolTipOffered(offered);
}

std::optional<Rect> StatusItemController::dropdownAnchor() const {
  if (auto frame = item_.iconFrame()) return frame;
  return lastClick_;
}

void StatusItemController::buttonClicked(const StatusItemClick& click, ClickedItem item) {
  if (item == ClickedItem::strip) lastClick_ = click.anchor;
  if (dropdown_.isVisible()) {
    const ClickedItem under = openedUnder_;
    dropdown_.close();
    if (under == item) return;
  }
  openedUnder_ = item;
  dropdown_.show(click.anchor);
}

std::optional<SpeedItemTexts> StatusItemController::speedItemTexts() const {
  if (!review_ || !review_->pinnedModel() || settings_.dataSource() == DataSource::mock) return std::nullopt;
  const std::optional<RecordedComparison>& comparison = review_->comparison();
  if (!comparison) return std::nullopt;
  const std::optional<std::int64_t> index = review_->pinnedRowIndex();
  if (!index) return vorbel::speedItemTexts(std::nullopt);
  const auto row = static_cast<std::size_t>(*index);
  const RecordedRequest& run = comparison->runs.at(row);
  return vorbel::speedItemTexts(PinnedSpeedRow{row, comparison->trends.at(row), speedText(run), speedFigure(run)});
}

void StatusItemController::applySpeedItem(const std::optional<SpeedItemTexts>& texts) {
  if (!texts) {
    speedItem_.reset();
    speedPicture_ = QImage();
    speedTitle_.clear();
    speedFigure_.clear();
    speedTooltip_.clear();
    return;
  }
  if (!speedItem_) {
    speedItem_ = std::make_unique<StatusItem>();
    speedItem_->setOnClick([this](const StatusItemClick& click) { buttonClicked(click, ClickedItem::speed); });
    speedItem_->setOnRoomChanged([this] { drawSpeedItem(); });
    speedItem_->setToolTipOffered(!dropdown_.isVisible());
    speedItem_->show();
  }
  if (texts->title != speedTitle_ || texts->figure != speedFigure_) {
    speedTitle_ = texts->title;
    speedFigure_ = texts->figure;
    drawSpeedItem();
  }
  if (texts->tooltip != speedTooltip_) {
    speedTooltip_ = texts->tooltip;
    speedItem_->setToolTip(speedTooltip_, {});
  }
}

void StatusItemController::drawSpeedItem() {
  if (!speedItem_) return;
  const StatusItem::IconRoom room = speedItem_->iconRoom();
  std::vector<QImage> pictures;
  for (double ratio : pictureRatios(room)) {
    QImage picture = speedTrayPicture(speedTitle_, speedFigure_, room.size, ratio, look_.scheme);
    if (look_.edged) picture = withContrastEdge(picture);
    if (highlighted() == ClickedItem::speed) picture = withHighlight(picture, look_.scheme);
    pictures.push_back(std::move(picture));
  }
  speedPicture_ = pictures.front();
  speedItem_->setImages(pictures);
}

}  // namespace vorbel
