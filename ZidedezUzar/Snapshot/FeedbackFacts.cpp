/*
 * Collects the program's version and the system's name and turns them into the lines shared by the
 * feedback mail and the diagnostics. The system's name is read anew from the os-release file on
 * each call, and missing pieces fall back to fixed words instead of failing.
 */
#include "ZidedezUzar/Snapshot/FeedbackFacts.h"

#include <fstream>
#include <map>

#include "Platform/Base/BuildInfo.h"

namespace vorbel {

namespace {

std::string orUnknown(std::string text) { return text.empty() ? "unknown" : text; }

// A shell-style value: unquoted, or in single quotes, or in double quotes with backslash escapes.
std::string unquoted(std::string_view value) {
  // The size check keeps a lone quote mark from counting as both the opening and the closing one.
  if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
    return std::string(value.substr(1, value.size() - 2));
  }
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    std::string text;
    value = value.substr(1, value.size() - 2);
    for (std::size_t i = 0; i < value.size(); ++i) {
      // A backslash is dropped and the next character taken as it is, so \" gives a quote mark; a
      // backslash at the very end stays.
      if (value[i] == '\\' && i + 1 < value.size()) ++i;
      text += value[i];
    }
    return text;
  }
  return std::string(value);
}

std::map<std::string, std::string> readOSRelease(const std::filesystem::path& root) {
  std::map<std::string, std::string> fields;
  for (const char* place : {"etc/os-release", "usr/lib/os-release"}) {
    std::ifstream file(root / place);
    if (!file) continue;
    std::string line;
    while (std::getline(file, line)) {
      const auto equals = line.find('=');
      if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
      fields[line.substr(0, equals)] = unquoted(std::string_view(line).substr(equals + 1));
    }
    // The first file that opens is the only one read, even if it names nothing.
    break;
  }
  return fields;
}

}  // namespace

std::string systemVersionText(const std::filesystem::path& root) {
  // Indexing the map adds an empty entry for a missing key, so missing and empty values are
  // treated alike. With only VERSION_ID=12 the result is "Linux 12".
  auto fields = readOSRelease(root);
  std::string name = fields["NAME"].empty() ? "Linux" : fields["NAME"];
  const std::string& version = fields["VERSION_ID"];
  return version.empty() ? name : name + " " + version;
}

FeedbackFacts FeedbackFacts::current(std::string chip, const std::filesystem::path& root) {
  return {orUnknown(build_info::version), orUnknown(build_info::buildNumber),
          systemVersionText(root), std::move(chip)};
}

std::vector<std::string> FeedbackFacts::lines() const {
  return {"Vorbel " + appVersion + " (" + build + ")", system, "Chip: " + chip};
}

}  // namespace vorbel
