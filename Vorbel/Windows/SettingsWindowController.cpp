/*
 * Runs the settings window and connects it to the services behind it. A show prepares the login
 * item, builds the window if there is none, places it and then turns on the sampling its pages
 * need; closing, hiding or minimizing turns that off again through the same setter. Keys pass a
 * filter that hands the window's own ones to the navigation or to close(). Board changes refresh
 * what is known of Ollama and rebuild the search index only when one of two flags flips. The views
 * hold plain pointers into this object, so the window has to be destroyed before the members they
 * point to.
 */
#include "Vorbel/Windows/SettingsWindowController.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>

#include "MonitorModel/Settings/FloatingPanelPageModel.h"
#include "MonitorModel/Settings/SettingsSearch.h"
#include "MonitorUI/Settings/SettingsView.h"
#include "Platform/Desktop/App/AppActivation.h"
#include "Platform/Desktop/Appearance/SchemePalette.h"
#include "Platform/Desktop/Hosting/HostingView.h"
#include "Platform/ViewKit/ScrollView.h"
#include "ZidedezUzar/Board/ChipProfile.h"

namespace vorbel {

namespace {

std::vector<MenuBarItem> everyMenuBarItem() {
  constexpr auto all = allCases<MenuBarItem>();
  return {all.begin(), all.end()};
}

// Null when the board has no entry for this machine. The result points into the board's entry, so
// callers use it at once and do not keep it.
const ChipProfile* thisChip(const MachineBoard& board) {
  const MachineEntry* entry = board.entry(MachineID::thisMac());
  return entry ? &entry->info.chip : nullptr;
}

}  // namespace

// Sees the window's keys before the hosted views and Qt's own focus chain do.
class SettingsWindowController::KeyFilter final : public QObject {
 public:
  explicit KeyFilter(SettingsWindowController& owner) : owner_(owner) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
      const auto& key = static_cast<const QKeyEvent&>(*event);
      if (isWindowKey(key)) {
        if (event->type() == QEvent::ShortcutOverride) {
          event->accept();  // keep the key from menus' shortcuts
          return true;
        }
        // Accepting the override above makes Qt deliver the same key as an ordinary KeyPress,
        // which ends up here. Returning true stops it before the watched widget sees it.
        return owner_.handleKey(key);
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  static bool isWindowKey(const QKeyEvent& key) {
    // The keypad flag is dropped so that it cannot spoil the exact comparisons below. Shift stays
    // in: Shift+Tab still counts as a tab because only Ctrl, Alt and Meta rule it out, while
    // Ctrl+Shift+W is not the close key because its modifiers are more than Ctrl alone.
    const auto mods = key.modifiers() & ~Qt::KeypadModifier;
    const bool tab = (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) &&
                     !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const bool escape = key.key() == Qt::Key_Escape && mods == Qt::NoModifier;
    const bool closeKey = key.key() == Qt::Key_W && mods == Qt::ControlModifier;
    return tab || escape || closeKey;
  }

  SettingsWindowController& owner_;
};

std::vector<MenuBarItem> searchableMenuBarItems(const MenuBarLayout& layout, const ChipProfile* chip) {
  std::vector<MenuBarItem> items;
  const auto shown = layout.shown();
  for (MenuBarItem item : allCases<MenuBarItem>()) {
    const bool isShown =
        std::any_of(shown.begin(), shown.end(), [item](const MenuBarEntry& entry) { return entry.item == item; });
    // Without a chip nothing can be ruled out, so every stat stays listed. With a chip that has no
    // super cores, superCoreLoad becomes unknown and is left out, unless the layout shows it, in
    // which case the user can still find it.
    bool known = true;
    if (chip) {
      if (item == MenuBarItem::superCoreLoad) known = chip->superCores.has_value();
      if (item == MenuBarItem::performanceCoreLoad) known = chip->performanceCores.has_value();
      if (item == MenuBarItem::efficiencyCoreLoad) known = chip->efficiencyCores.has_value();
    }
    if (isShown || known) items.push_back(item);
  }
  return items;
}

// The first index lists every item, because the board is not consulted yet; makeWindow() narrows
// it before the pages exist. The literal true and false match the starting values of
// floatingPanelResets_ and showsOllamaSettings_, so boardChanged() compares against what was
// really indexed.
SettingsWindowController::SettingsWindowController(Services services)
    : services_(std::move(services)),
      navigation_(SettingsSearch::index(everyMenuBarItem(),
                                        FloatingPanelItem::allCases(), true,
                                        services_.updates && services_.updates->isAvailable(), false,
                                        services_.usageAvailable)) {
  if (services_.ollamaDetails) ollamaDetails_.emplace(*services_.ollamaDetails);
}

// The window goes first, in the body, because its views point to navigation_, loginItem_ and
// ollamaDetails_. Left to the reverse order of declaration, ollamaDetails_ and the key filter
// would be destroyed while the window still stood. The filter is taken off hosting_ before that,
// as the window owns hosting_.
SettingsWindowController::~SettingsWindowController() {
  if (hosting_ && keyFilter_) hosting_->removeEventFilter(keyFilter_.get());
  window_.reset();
}

// A visible height of 700 gives 640, and 900 gives 720 because 840 is over the cap. With no known
// screen the cap itself is used.
double SettingsWindowController::contentHeight(std::optional<double> visibleHeight) {
  if (!visibleHeight) return tallest;
  return std::min(*visibleHeight - 60, tallest);
}

void SettingsWindowController::show() {
  // The first show creates the login item and later ones only refresh it. This has to come before
  // makeWindow(), which hands the views a raw pointer to it that is not updated afterwards.
  if (loginItem_) {
    refreshLoginItem();
  } else if (services_.makeLoginItem) {
    loginItem_ = services_.makeLoginItem();
    observeBecomingActive();
  }
  if (!window_) makeWindow();
  navigation_.noteActivated();
  services_.placement.show(*window_);
  hosting_->setFocus();  // the window's keys reach the hosted views, through the key filter
  setDrawing(true);
}

void SettingsWindowController::observeBecomingActive() {
  if (!activeObserver_) activeObserver_ = whenApplicationBecomesActive([this] { applicationBecameActive(); });
}

void SettingsWindowController::applicationBecameActive() {
  // A hidden window needs nothing here, since show() does the same refresh when it comes back.
  if (!window_ || !window_->isVisible()) return;
  refreshLoginItem();
  navigation_.noteActivated();
}

void SettingsWindowController::refreshLoginItem() {
  if (loginItem_) loginItem_->refresh();
}

void SettingsWindowController::showAIModels() { showPage(SettingsPage::aiModels); }

// The layout picker and its buttons are at the page's top, whatever part of it was scrolled to.
void SettingsWindowController::showFloatingPanelLayouts() { showPage(SettingsPage::floatingPanel, true); }

void SettingsWindowController::showPage(SettingsPage page, bool fromTop) {
  navigation_.setQuery({});
  if (fromTop) {
    navigation_.showFromTop(page);
  } else {
    navigation_.show(page);
  }
  show();
}

void SettingsWindowController::close() {
  if (!window_ || !window_->isVisible()) return;
  window_->hide();
  setDrawing(false);
}

// The one place that tells the samplers whether the window is being drawn, so every path that
// shows, hides, closes or minimizes it must end here. A missed false would leave costly readings
// running for a window nobody sees. Services that are absent are skipped.
void SettingsWindowController::setDrawing(bool drawing) {
  if (services_.ollamaDetails) services_.ollamaDetails->windowIsOpen = drawing;
  // The full list of apps is read only while an open picker is on screen.
  if (services_.topLists) services_.topLists->setAllApps(drawing && pickerOpen_);
  if (services_.ioReport) {
    services_.ioReport->set(drawing ? IOReportParts::powerAndGPU() : IOReportParts::none(),
                            IOReportDemand::Viewer::settingsWindow);
  }
}

void SettingsWindowController::makeWindow() {
  rebuildSearchIndex();
  const std::optional<Rect> area = services_.placement.openingArea();
  const double height = contentHeight(area ? std::optional(area->size.height) : std::nullopt);
  // Callbacks stored in the views and the window hold this weak copy and test it before touching
  // `this`. alive_ is the last member declared, so it is the first to be destroyed and the copies
  // expire before the other members go.
  std::weak_ptr<int> alive = alive_;
  AppModel* model = &services_.model;
  SettingsView root{
      .settings = &services_.settings,
      .board = [model] { return model->board(); },
      .trayShowsOneReading = services_.trayShowsOneReading,
      .loginItem = loginItem_.get(),
      .updates = services_.updates,
      .usageAvailable = services_.usageAvailable,
      .version = services_.version,
      .quit = services_.quit,
      .sendFeedback = services_.sendFeedback,
      .copyDiagnostics = services_.copyDiagnostics,
      .navigation = &navigation_,
      .forPicture = false,
      .notificationAccess = std::nullopt,
      .readNotificationAccess = services_.readNotificationAccess,
      .now = [] { return std::chrono::system_clock::now(); },
      .timeZoneId = services_.timeZone ? services_.timeZone() : std::string(),
      .ollamaLastSeen = [this, alive]() -> std::optional<OllamaLastSeen> {
        return alive.expired() ? std::nullopt : ollamaLastSeen_;
      },
      .ollamaDetails = ollamaDetails_ ? &*ollamaDetails_ : nullptr,
      .openOllama = services_.openOllama,
      .openSpeedTest = services_.openSpeedTest,
      .refreshGPULimit = services_.refreshGPULimit,
      .openLink = services_.openLink,
      .review = services_.review,
      .home = services_.home,
      .floatingPanelIsOpen = services_.floatingPanelIsOpen,
      .setFloatingPanelOpen = services_.setFloatingPanelOpen,
      .appPickerOpened = [this, alive](bool open) {
        if (alive.expired()) return;
        pickerOpen_ = open;
        // pickerOpen_ is recorded even while the window is hidden, so that setDrawing() can ask
        // for the full list again if the window returns with the picker still open.
        if (services_.topLists) services_.topLists->setAllApps(open && window_ && window_->isVisible());
      },
      .pageScroll = pageScroll_,
  };
  hosting_ = new HostingView();
  // On a screen narrower than the window, the window is cut down to it and the pages scroll sideways.
  View framed = View(std::move(root)).frame(FixedFrame{.width = width, .height = height});
  hosting_->setRootView(ScrollView(std::move(framed), {.axis = Axis::horizontal}));
  keyFilter_ = std::make_unique<KeyFilter>(*this);
  hosting_->installEventFilter(keyFilter_.get());
  window_ = std::make_unique<DesktopWindow>("Settings");
  // Dark whatever the desktop's scheme, like the pages: menus and tooltips it opens included.
  window_->widget()->setPalette(schemePalette(ColorScheme::dark));
  // The same filter watches the hosting view and the window's own widget, so the keys are caught
  // whichever of the two receives them.
  window_->widget()->installEventFilter(keyFilter_.get());
  window_->setContent(hosting_);
  window_->setContentSize(Size{width, height}, false);
  window_->setMinimizable(false);
  // Closing from the window's frame does not pass through close(), so the sampling is switched off
  // here as well.
  window_->setOnWillClose([this, alive] {
    if (!alive.expired()) setDrawing(false);
  });
  window_->setOnMinimizedChanged([this, alive](bool minimized) {
    // Being restored is not enough to resume: a window that is no longer minimized but hidden
    // still draws nothing.
    if (!alive.expired()) setDrawing(!minimized && window_->isVisible());
  });
  services_.placement.placeNew(*window_);
}

// Looks at the key alone for Escape and W. The modifiers were checked by the filter, so a direct
// caller has to check them itself, or a plain W would close the window.
bool SettingsWindowController::handleKey(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      navigation_.moveFocus(event.key() == Qt::Key_Backtab || (event.modifiers() & Qt::ShiftModifier));
      // Take the focus over now, so that a key typed right after lands on the new control: the
      // first pass runs the request, the second the control taking focus.
      if (hosting_) {
        hosting_->flush();
        hosting_->flush();
      }
      return true;
    case Qt::Key_Escape:
      // Escape closes the window only when the navigation has no step left to undo.
      if (!navigation_.stepBack()) close();
      return true;
    case Qt::Key_W: close(); return true;
    default: return false;
  }
}

void SettingsWindowController::boardChanged() {
  const MachineBoard& board = services_.model.board();
  const MachineEntry* entry = board.entry(MachineID::thisMac());
  const bool live = entry && entry->status == MachineStatus::live && entry->snapshot;
  // Made-up readings say nothing of the Ollama on this machine: the details ask it only for real ones.
  if (services_.ollamaDetails) {
    services_.ollamaDetails->setAnswering(live && entry->snapshot->ollama.has_value() &&
                                          services_.settings.dataSource() == DataSource::real);
  }
  // This comes after setAnswering(), so a machine that stops being live also stops the details
  // from asking. The last sighting and the two flags keep their values until a live snapshot
  // arrives.
  if (!live) return;
  const MetricsSnapshot& snapshot = *entry->snapshot;
  // The previous sighting is passed in along with the new reading, so the result can build on it.
  ollamaLastSeen_ = notingOllama(snapshot.ollama, snapshot.timestamp, ollamaLastSeen_);
  const bool ollama = services_.settings.watchesOllama() && snapshot.ollamaAbsence != OllamaAbsence::notInstalled;
  const bool resets = services_.settings.floatingPanelLayouts().active().builtIn.has_value();
  // Board changes can come with every reading, while the index depends on few things. If Ollama
  // appears, the first snapshot showing it rebuilds the index and the following ones return here.
  if (ollama == showsOllamaSettings_ && resets == floatingPanelResets_) return;
  showsOllamaSettings_ = ollama;
  floatingPanelResets_ = resets;
  rebuildSearchIndex();
}

// Reads the menu-bar layout, the active panel layout and the chip afresh each time, but takes the
// Ollama flag from the member, so boardChanged() must store the flag before calling this.
void SettingsWindowController::rebuildSearchIndex() {
  const MachineBoard& board = services_.model.board();
  const ChipProfile* chip = thisChip(board);
  const FloatingPanelLayout& active = services_.settings.floatingPanelLayouts().active();
  navigation_.setEntries(SettingsSearch::index(searchableMenuBarItems(services_.settings.menuBarLayout(), chip),
                                               FloatingPanelPageModel::listedItems(active, chip),
                                               active.builtIn.has_value(),
                                               services_.updates && services_.updates->isAvailable(),
                                               showsOllamaSettings_, services_.usageAvailable));
}

}  // namespace vorbel
