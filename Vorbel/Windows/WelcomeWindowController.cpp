#include "Vorbel/Windows/WelcomeWindowController.h"

#include <QTimer>

#include "MonitorModel/CheckRun.h"
#include "MonitorUI/Settings/SettingsControls.h"
#include "MonitorUI/Settings/WelcomeView.h"
#include "Platform/Desktop/App/AppActivation.h"
#include "Platform/Desktop/Hosting/HostingView.h"
#include "Platform/ViewKit/ScrollView.h"

namespace vorbel {

namespace {

// Follows the board (this machine's strip) and the settings it shows.
struct WelcomeRoot {
  AppModel* model = nullptr;
  AppSettings* settings = nullptr;
  LoginItem* loginItem = nullptr;
  bool usageAvailable = false;
  std::string timeZoneId;
  std::function<void()> done;
  const WelcomeWindowController::Place* place = nullptr;

  View body(BodyContext&) const {
    const MachineEntry* entry = model->board().entry(MachineID::thisMac());
    AppSettings* s = settings;
    std::optional<Binding<bool>> sharesUsage;
    if (usageAvailable) {
      sharesUsage = Binding<bool>([s] { return s->sharesUsage(); }, [s](bool on) { s->setSharesUsage(on); });
    }
    std::optional<MenuBarStripModel> strip = place->trayStrip.get();
    if (!strip) strip = MenuBarStripModel::make(entry, settings->menuBarLayout(), settings->menuBarLabels(), false);
    return View(WelcomeView{std::move(*strip), std::chrono::system_clock::now(), timeZoneId, settingsTimeLocaleId(false),
                            loginItem, sharesUsage, done, place->where.get()});
  }
};

}  // namespace

WelcomeWindowController::WelcomeWindowController(Services services) : services_(std::move(services)) {}

WelcomeWindowController::~WelcomeWindowController() { window_.reset(); }

bool WelcomeWindowController::showIfFirstRun(const std::vector<std::string>& arguments,
                                             std::function<void()> whenClosed) {
  if (CheckRun::isCheckRun(arguments)) return false;
  if (services_.defaults.boolValue(shownKey).value_or(false)) return false;
  // Set before anything shows: a launch that ends with the window open does not show it again.
  services_.defaults.set(shownKey, true);
  whenClosed_ = std::move(whenClosed);
  show();
  return true;
}

void WelcomeWindowController::show() {
  refreshLoginItem();  // made, and so read, with the window the first time
  if (!window_) makeWindow();
  services_.placement.show(*window_);
  hosting_->setFocus();
}

void WelcomeWindowController::setPlace(const WelcomePlace& where, std::optional<MenuBarStripModel> trayStrip) {
  place_.where = where;
  place_.trayStrip = std::move(trayStrip);
}

bool WelcomeWindowController::isShown() const { return window_ && window_->isVisible(); }

void WelcomeWindowController::applicationBecameActive() {
  if (window_ && window_->isVisible()) refreshLoginItem();
}

void WelcomeWindowController::refreshLoginItem() {
  if (loginItem_) loginItem_->refresh();
}

void WelcomeWindowController::done() {
  if (!window_) return;
  windowWillClose();
  window_->hide();
  // Let go of the window once the click that closed it is over.
  std::weak_ptr<int> alive = alive_;
  QTimer::singleShot(0, [this, alive] {
    if (!alive.expired() && window_ && !window_->isVisible()) {
      window_.reset();
      hosting_ = nullptr;
    }
  });
}

void WelcomeWindowController::makeWindow() {
  if (!loginItem_ && services_.makeLoginItem) {
    loginItem_ = services_.makeLoginItem();
    activeObserver_ = whenApplicationBecomesActive([this] { applicationBecameActive(); });
  }
  std::weak_ptr<int> alive = alive_;
  hosting_ = new HostingView();
  // On a screen too low or too narrow for the whole welcome, the window is cut down to it and
  // the rest scrolls, down or sideways.
  View welcome(WelcomeRoot{&services_.model, &services_.settings, loginItem_.get(), services_.usageAvailable,
                           services_.timeZone ? services_.timeZone() : std::string(),
                           [this, alive] {
                             if (!alive.expired()) done();
                           },
                           &place_});
  hosting_->setRootView(ScrollView(ScrollView(std::move(welcome)), {.axis = Axis::horizontal}));
  window_ = std::make_unique<DesktopWindow>("Welcome to Vorbel");
  window_->setContent(hosting_);
  window_->followContentSize();
  window_->setMinimizable(false);  // nothing would bring a minimised welcome back
  window_->setOnWillClose([this, alive] {
    if (!alive.expired()) windowWillClose();
  });
  hosting_->flush();  // sized now, so that it is centred at the size it shows at
  services_.placement.placeNew(*window_);
}

void WelcomeWindowController::windowWillClose() {
  std::function<void()> action = std::move(whenClosed_);
  whenClosed_ = nullptr;
  if (action) action();
}

}  // namespace vorbel
