#pragma once
// The model behind the open-at-login switch: the status as the service reports it, the text
// of the last failed change and whether this running copy is the installed one. Each window
// that shows the switch makes its own; used on the main thread.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "MonitorModel/LoginItemService.h"
#include "Platform/Base/Observable.h"

namespace vorbel {

class LoginItem : public Observable {
 public:
  static constexpr std::string_view changeNotRecordedNote = "The system did not record the change";
  static constexpr std::string_view notInstalledCopyNote = "Turn it on from the installed copy";

  // Reads the status once.
  LoginItem(std::unique_ptr<LoginItemService> service, bool isInstalledCopy);

  LoginItemStatus status() const { return status_.get(); }
  const std::optional<std::string>& lastError() const { return lastError_.get(); }
  bool isInstalledCopy() const { return isInstalledCopy_; }
  // The switch: on while registered, also while approval is pending.
  bool isOn() const;

  // Asks the service for the wanted state unless the switch shows it already or the status
  // is unavailable; records a failure, or a change the system did not take, in lastError.
  // Then runs the action given to whenChanged.
  void setOn(bool wanted);
  // Reads the status again. When it moved since, the last error spoke of a state that is gone
  // and is dropped.
  void refresh();
  // Run after each use of the switch, so that other views of the same registration (another
  // window's item) can read it again.
  void whenChanged(std::function<void()> action) { whenChanged_ = std::move(action); }
  void openLoginItems() { service_->openLoginItems(); }

  // Whether the program runs from an installed place (under /usr, /opt or the home folder's
  // .local, or any prefix with the data folder "share/vorbel" beside the program's folder)
  // rather than a build folder; links are resolved on both sides first.
  static bool isInstalledCopy(const std::filesystem::path& program,
                              const std::filesystem::path& home);

 private:
  // Stores the status read from the service; answers whether it moved.
  bool readStatus();

  std::unique_ptr<LoginItemService> service_;
  const bool isInstalledCopy_;
  Observed<LoginItemStatus> status_;
  Observed<std::optional<std::string>> lastError_{registrar()};
  std::function<void()> whenChanged_;
};

}  // namespace vorbel
