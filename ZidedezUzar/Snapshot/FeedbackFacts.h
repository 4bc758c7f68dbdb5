#pragma once
// Facts about this copy of the program and the machine it runs on, for the feedback mail and
// the diagnostics summary.
#include <filesystem>
#include <string>
#include <vector>

namespace vorbel {

struct FeedbackFacts {
  std::string appVersion;
  std::string build;
  std::string system;  // the running system: distribution name and version
  std::string chip;

  // The build's version and number, and the system read from the os-release file under
  // `root`. The chip name is passed in unchanged.
  static FeedbackFacts current(std::string chip, const std::filesystem::path& root = "/");

  // "Vorbel 1.4 (212)", the system, "Chip: <chip>".
  std::vector<std::string> lines() const;

  bool operator==(const FeedbackFacts&) const = default;
};

// The distribution's name and version from os-release ("Debian GNU/Linux 12"): /etc/os-release,
// else /usr/lib/os-release, under `root`. "Linux" when neither names the system.
std::string systemVersionText(const std::filesystem::path& root);

}  // namespace vorbel
