/*
 * Runs the speed test window: it sets up the model with live and demo services, builds the window
 * on the first show, and saves the result card or the result data where the user chooses. The
 * model is made with the controller, before any window, so Ollama sightings reach it even while
 * nothing is on screen. Each show reloads the history and the models, and closing the window stops
 * the model. Callbacks that may outlast the controller are tied to alive_.
 */
#include "Vorbel/Windows/SpeedTestWindowController.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include "MonitorModel/Settings/AIModelsPageModel.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/Base/AtomicFile.h"
#include "Platform/Base/BuildInfo.h"
#include "Platform/Desktop/Hosting/HostingView.h"
#include "Platform/ViewKit/ScrollView.h"
#include "SpeedTestEngine/SpeedTestFile.h"
#include "SpeedTestUI/SpeedTestWords.h"
#include "Vorbel/Startup/Following.h"

namespace vorbel {
namespace {

SpeedTestWindowModel::Setup liveSetup(const AppSettings& settings, const SpeedTestWindowController::Environment& environment) {
  const std::string version = std::string(build_info::version).empty() ? "unknown" : build_info::version;
  SpeedTestWindowModel::Setup setup;
  setup.live = SpeedTestService::live(version);
  // The demo waits on the continuous clock with the stop token passed along, so a stop can cut a
  // wait short.
  setup.demo = SpeedTestService::demo([](Duration wait, std::stop_token stop) {
    return ContinuousClock::shared().sleepFor(wait, Duration(0), stop);
  });
  // Read once, when the setup is made; a later change of data source does not alter this value.
  setup.isDemo = settings.dataSource() == DataSource::mock;
  setup.historyStore = SpeedTestHistory::standard();
  // At start, as the settings and the machine histories do.
  if (setup.historyStore) setup.historyStore->removeStaleTemporaries();
  setup.writeResult = [](const SpeedTestResult& result, const std::filesystem::path& path) {
    return SpeedTestFile::write(result, path);
  };
  setup.main = environment.main;
  setup.timeZoneId = environment.timeZoneId;
  return setup;
}

// Where a save dialog starts: the user's folder of that kind when it exists, else home (never
// the program's working folder).
std::string offeredPath(QStandardPaths::StandardLocation folder, const std::string& name) {
  QString start = QStandardPaths::writableLocation(folder);
  // The empty answer is tested on its own because Qt takes an empty QDir path as the current
  // folder, which does exist and would pass the second test.
  if (start.isEmpty() || !QDir(start).exists()) start = QDir::homePath();
  return QDir(start).filePath(QString::fromStdString(name)).toStdString();
}

}  // namespace

// `environment` is copied into the second argument, not moved, because liveSetup() reads it too
// and the order in which arguments are evaluated is not fixed.
SpeedTestWindowController::SpeedTestWindowController(const AppSettings& settings, Environment environment)
    : SpeedTestWindowController(liveSetup(settings, environment), environment) {}

SpeedTestWindowController::SpeedTestWindowController(SpeedTestWindowModel::Setup setup, Environment environment)
    : environment_(std::move(environment)), model_(std::make_unique<SpeedTestWindowModel>(std::move(setup))) {
  // A dialog supplied by the caller is kept; the desktop's own is only the fallback. It looks up
  // the parent at the time of asking, since window_ is still null while this constructor runs.
  if (!environment_.askSavePath) {
    environment_.askSavePath = [this](const std::string& offered, const std::string& filter,
                                      bool replaceable) -> std::optional<std::string> {
      QWidget* parent = window_ ? window_->widget() : nullptr;
      // When `replaceable` is false, the dialog returns the path of an existing file without
      // asking whether to overwrite it.
      const QFileDialog::Options options = replaceable ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite;
      const QString path = QFileDialog::getSaveFileName(parent, QString(), QString::fromStdString(offered),
                                                        QString::fromStdString(filter), nullptr, options);
      if (path.isEmpty()) return std::nullopt;
      return path.toStdString();
    };
  }
  if (environment_.ollamaSeen && environment_.main) {
    followChanges(*environment_.main, std::weak_ptr<const void>(alive_), environment_.ollamaSeen,
                  [this](const SpeedTestWindowModel::OllamaSeen& seen) {
                    // The sighting is passed on whether or not the window shows, together with its
                    // visibility at that moment.
                    model_->pollerSaw(seen, window_ && window_->isVisible());
                  });
  }
}

// Expires the weak copies first, so that a callback arriving while the window and the model are
// torn down does nothing.
SpeedTestWindowController::~SpeedTestWindowController() { alive_.reset(); }

void SpeedTestWindowController::makeWindow() {
  window_ = std::make_unique<DesktopWindow>(std::string(SpeedTestWords::speedTestWindowTitle));
  EnvironmentValues values;
  values.colorScheme = ColorScheme::dark;  // the window is dark whatever the desktop's setting
  values.locale = environment_.timeLocaleId;
  values.timeZone = environment_.timeZoneId;
  hosting_ = new HostingView(nullptr, values);
  std::weak_ptr<int> alive = alive_;
  SpeedTestWindowActions actions;
  actions.saveCard = [this, alive] {
    if (!alive.expired()) saveCard();
  };
  actions.saveResult = [this, alive] {
    if (!alive.expired()) saveResult();
  };
  // Ollama on Linux is a service with no application to open, so no "Open Ollama…" is offered.
  if (environment_.openLink) {
    // Captures a copy of the link function and not `this`, so unlike the two save actions it needs
    // no check of alive_.
    actions.getOllama = [open = environment_.openLink] { open(std::string(AIModelsPageModel::ollamaURL)); };
  }
  const std::optional<Rect> area = environment_.placement.openingArea();
  const std::optional<double> height = area ? std::optional(area->size.height) : std::nullopt;
  // The view scrolls down past the screen's height; on a screen narrower than the window, the
  // window is cut down to it and the content scrolls sideways too.
  hosting_->setRootView(ScrollView(View(SpeedTestWindowView{model_.get(), std::move(actions), false, height}),
                                   {.axis = Axis::horizontal}));
  window_->setContent(hosting_);
  window_->followContentSize();
  window_->setOnWillClose([this, alive] {
    // The window is kept after closing, so without this a running test would go on out of sight.
    if (!alive.expired()) model_->stop();
  });
  hosting_->flush();  // sized now, so that it is centred at the size it shows at
  environment_.placement.placeNew(*window_);
}

void SpeedTestWindowController::show() {
  if (!window_) makeWindow();
  model_->reloadHistory();
  model_->loadModels();
  environment_.placement.show(*window_);
}

void SpeedTestWindowController::saveCard() {
  if (!window_) return;
  // The image is made before the dialog opens, so what is saved is the card as it stood when the
  // user asked, and no dialog appears if there is no image.
  const auto png = model_->cardImageData(currentTemperatureUnit());
  if (!png) return;
  const auto path = environment_.askSavePath(offeredPath(QStandardPaths::PicturesLocation, model_->suggestedFileName("png")),
                                             "PNG image (*.png)", true);
  if (!path) return;
  model_->noteCardSaved(!AtomicFile(*path, 0644).replaceContent(*png));
}

void SpeedTestWindowController::saveResult() {
  // Without a finished result there is nothing to write, so the user is not asked for a path.
  if (!window_ || !model_->finishedResult()) return;
  const auto path = environment_.askSavePath(offeredPath(QStandardPaths::DocumentsLocation, model_->suggestedFileName("json")),
                                             "JSON file (*.json)", false);
  if (!path) return;
  model_->saveResult(*path);
}

}  // namespace vorbel
