#pragma once
// Owns the speed test window: makes its model once at start (on demo data when the app runs on
// made-up data), makes the window on its first showing and keeps it, stops a running test when
// the window closes, and saves the result card as PNG and the result as JSON through save
// dialogs. Main thread only; made once and kept for the life of the process.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "MonitorModel/AppSettings.h"
#include "Platform/Base/MainExecutor.h"
#include "Platform/Desktop/Windows/DesktopWindow.h"
#include "SpeedTestUI/SpeedTestWindowModel.h"
#include "SpeedTestUI/SpeedTestWindowView.h"
#include "Vorbel/Windows/AppWindows.h"
#include "Vorbel/Windows/WindowPlacement.h"

namespace vorbel {

class HostingView;

class SpeedTestWindowController final : public SpeedTestWindow {
 public:
  struct Environment {
    MainExecutor* main = nullptr;
    std::string timeLocaleId = "en_US";  // the results' dates
    std::string timeZoneId = "UTC";
    // Asks for a path to save to, offering one (a folder to start in and a name) and a file type
    // filter; none when cancelled.
    // `replaceable`: an existing file may be replaced, so the dialog asks "Replace?"; otherwise
    // it does not ask (the writer refuses existing files). Tests answer without a dialog.
    std::function<std::optional<std::string>(const std::string& offeredPath, const std::string& filter, bool replaceable)>
        askSavePath;
    // Where the window opens; its height is capped by the visible area of that screen.
    WindowPlacement placement;
    // Opens a web page (Ollama's download page, when Ollama is not installed); none offers none.
    std::function<void(const std::string& url)> openLink;
    // What the app's Ollama poller sees now, read under observation so the window follows it;
    // none follows nothing.
    std::function<SpeedTestWindowModel::OllamaSeen()> ollamaSeen;
  };

  SpeedTestWindowController(const AppSettings& settings, Environment environment);
  // Over given services and history folder (tests).
  SpeedTestWindowController(SpeedTestWindowModel::Setup setup, Environment environment);
  ~SpeedTestWindowController() override;

  void show() override;

  SpeedTestWindowModel& model() { return *model_; }
  DesktopWindow* window() { return window_.get(); }
  void saveCard();
  void saveResult();

 private:
  void makeWindow();

  Environment environment_;
  std::unique_ptr<SpeedTestWindowModel> model_;
  std::unique_ptr<DesktopWindow> window_;
  HostingView* hosting_ = nullptr;  // owned by the window
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vorbel
