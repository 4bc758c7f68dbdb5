#pragma once
// What the settings window needs of the software update service: whether it exists, its
// automatic-check switch, when it last checked, and a check on request. The application
// supplies the real service; without one the updates group and its search entries are left out.
#include <chrono>
#include <optional>

namespace vorbel {

class UpdatesService {
 public:
  virtual ~UpdatesService() = default;
  virtual bool isAvailable() const = 0;
  virtual bool checksAutomatically() const = 0;
  virtual void setChecksAutomatically(bool on) = 0;
  virtual std::optional<std::chrono::system_clock::time_point> lastChecked() const = 0;
  virtual bool canCheck() const = 0;
  // A check the user asked for.
  virtual void checkNow() = 0;
};

}  // namespace vorbel
