#pragma once
// The application's item in the system tray. It shows this machine's readings as the strip of
// the menu-bar layout, steadied so numbers and colours do not flicker once a second, and opens
// or closes the dropdown under itself when clicked. It follows the board and the strip
// settings and does as little as it can per sample: it draws the strip again only when the
// strip's model changed, measures its width again only when the strip's layout changed, and
// changes the picture's width only for a difference of more than half a point. It sets the
// tooltip and the spoken label only when their texts change. The strip is fitted into the
// room the tray host gives the icon (see TrayStripFit), and a new picture is made only when
// what it shows changes: in a square icon showing one reading, a change in another reading
// draws nothing. Where this machine reads none of the strip's stats, the item shows the app's
// mark. The picture follows the panel's light or dark. Beside it, while a model of the
// recorded requests is pinned and a comparison is loaded (never on the mock source), a second
// item shows the pinned model's latest decode speed against its warm range (in a square icon
// the speed's number alone, the rest in its tooltip); a click on it opens the dropdown under it.
// While the dropdown is open, the item it hangs from shows a highlight behind its picture, and
// neither item offers the tray a tooltip to cover it with. Made when launching has finished;
// lives for the life of the process on the main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "MonitorModel/AppModel.h"
#include "MonitorModel/AppSettings.h"
#include "MonitorModel/Review/RunReview.h"
#include "MonitorUI/MenuBar/MenuBarStripModel.h"
#include "MonitorUI/MenuBar/MenuBarStripSteadier.h"
#include "Platform/Base/MainExecutor.h"
#include "Platform/Desktop/Appearance/Appearance.h"
#include "Platform/Desktop/Appearance/PaletteWatch.h"
#include "Platform/Desktop/StatusItem/StatusItem.h"
#include "Platform/ViewKit/View.h"
#include "Vorbel/Dropdown/DropdownController.h"
#include "Vorbel/StatusItem/SpeedItemTexts.h"
#include "Vorbel/StatusItem/TrayPicture.h"

namespace vorbel {

class StatusItemController {
 public:
  // Strips built between two looks at the room the tray gives the icon.
  static constexpr int roomCheckEvery = 5;

  // What one build of the strip gives.
  struct StripState {
    MenuBarStripModel strip;
    std::string spoken;
    std::string tooltip;
  };

  // What the picture shows.
  struct TrayContent {
    MenuBarStripModel strip;  // the part of the strip that fits
    FittedStrip fitted;
    StatusItem::IconRoom room;
    TrayLook look;
    bool highlighted = false;  // the dropdown hangs from the strip
    bool showsMark = false;    // the app's mark in place of the strip
    bool operator==(const TrayContent&) const = default;
  };

  // Where the platform theme's palette says light or dark; none when there is no theme.
  using PaletteScheme = std::function<std::optional<ColorScheme>()>;

  // Shows the item and follows what the strip reads and, when given, the desktop's appearance,
  // the platform theme's palette and the review's pinned model, all while the app runs. The
  // pictures suit the panel's scheme: the one the desktop states, else the platform theme's, else
  // a look that reads on any panel. Everything passed must outlive the controller.
  StatusItemController(AppModel& model, AppSettings& settings, DropdownController& dropdown, MainExecutor& main,
                       AppearanceSource* appearance = nullptr, PaletteScheme paletteScheme = {},
                       RunReview* review = nullptr);
  ~StatusItemController();
  StatusItemController(const StatusItemController&) = delete;
  StatusItemController& operator=(const StatusItemController&) = delete;

  const StatusItem& item() const { return item_; }
  const MenuBarStripModel& shown() const { return shown_; }
  const std::optional<TrayContent>& drawn() const { return drawn_; }
  // Whether the icon shows one of the strip's readings alone (a square room, or one too narrow
  // for more): the rest are only in the tooltip.
  bool iconShowsOneReading() const { return fitted_.fit.bare; }
  // The width the strip is drawn at; -1 before the first measure, which waits for a reading.
  double length() const { return length_; }
  int redraws() const { return redraws_; }
  int measures() const { return measures_; }

  // Which of our items was clicked.
  enum class ClickedItem { strip, speed };
  // The item the dropdown hangs from; none while it is closed.
  // The item the open dropdown hangs from; none while it is closed.
  std::optional<ClickedItem> highlighted() const {
    return dropdown_.isVisible() ? std::optional(openedUnder_) : std::nullopt;
  }
  // The strip's picture at the screen's pixel ratio, and the pinned model's item's picture, as
  // last given to the tray.
  const QImage& picture() const { return picture_; }
  const QImage& speedPicture() const { return speedPicture_; }
  // A click on an item at `anchor`: it closes the dropdown open under that item, and opens it
  // (again) under the item otherwise.
  void buttonClicked(const StatusItemClick& click, ClickedItem item = ClickedItem::strip);
  // The pinned model's item; none while it is not shown.
  const StatusItem* speedItem() const { return speedItem_.get(); }
  StatusItem* speedItem() { return speedItem_.get(); }
  // What the pinned model's item shows now; none when it is not shown.
  std::optional<SpeedItemTexts> speedItemTexts() const;
  // The title the pinned model's item shows as its picture where the tray gives it the width
  // (else its figure alone); empty while it is not shown.
  const std::string& speedTitle() const { return speedTitle_; }
  // Where the dropdown hangs when opened other than by a click: from the icon's frame when the
  // host tells it, else from where the last click was; none before either is known.
  std::optional<Rect> dropdownAnchor() const;
  // The item's menu, as dark as the dropdown it opens.
  void setMenu(const std::vector<StatusItemMenuEntry>& entries) { item_.setMenu(entries, ColorScheme::dark); }
  StatusItem& item() { return item_; }

  // Reads the temperature unit, the layout, the board and the labels, and builds this
  // machine's strip through the steadier.
  StripState stripState();
  void applyTooltip(const std::string& tooltip);
  void applyStrip(const MenuBarStripModel& strip, const std::string& spoken);
  void measureIfLayoutChanged();
  void measure();
  // Fits the strip again when the host gave the icon another room.
  void checkRoom();

 private:
  View stripView() const;
  // Whether the strip shows one of this machine's readings, or no slot at all.
  bool stripReads() const;
  void refit();
  void draw();
  void lookFor(const Appearance& appearance);
  void applySpeedItem(const std::optional<SpeedItemTexts>& texts);
  void drawSpeedItem();
  void offerToolTips(bool offered);
  // The desktop's appearance or the platform's palette changed.
  void lookAgain(const Appearance& appearance);

  AppModel& model_;
  AppSettings& settings_;
  DropdownController& dropdown_;
  MainExecutor& main_;
  AppearanceSource* appearance_;
  PaletteScheme paletteScheme_;
  TrayLook look_;
  StatusItem item_;
  StatusItem::IconRoom room_;
  FittedStrip fitted_;
  BareStripSize bareSize_;
  std::optional<TrayContent> drawn_;
  std::optional<Rect> lastClick_;
  // The item a click last opened the dropdown under; the strip when it was opened otherwise.
  ClickedItem openedUnder_ = ClickedItem::strip;
  QImage picture_;
  QImage speedPicture_;
  RunReview* review_;
  std::unique_ptr<StatusItem> speedItem_;
  std::string speedTitle_;
  std::string speedFigure_;
  std::string speedTooltip_;
  MenuBarStripSteadier steadier_;
  MenuBarStripModel shown_;
  std::optional<MenuBarStripModel::Layout> measuredLayout_;
  double length_ = -1;  // the variable length the item starts with
  std::string spoken_;
  std::string tooltip_;
  bool measurePending_ = false;
  int samplesSinceRoomCheck_ = 0;
  int redraws_ = 0;
  int measures_ = 0;
  // Follow-ups and the posted measure check it: they do nothing once the controller is gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::unique_ptr<PaletteWatch> paletteWatch_;
};

}  // namespace vorbel
