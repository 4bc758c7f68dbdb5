#include "MachineSensors/Sampling/Linux/DRMFdinfo.h"

#include <set>

#include "MachineSensors/Sampling/Linux/KernelFile.h"
#include "MachineSensors/Sampling/Linux/KernelText.h"

namespace vorbel {

namespace fs = std::filesystem;

namespace {

// "1234 KiB", "5 MiB", "7" (bytes) or "12 ns".
std::optional<std::uint64_t> amount(std::string_view text) {
  const auto number = KernelText::unsignedNumber(KernelText::nextWord(text));
  if (!number) return std::nullopt;
  const std::string_view unit = KernelText::trimmed(text);
  std::uint64_t scale = 1;
  if (unit == "KiB") scale = 1ULL << 10;
  else if (unit == "MiB") scale = 1ULL << 20;
  else if (unit == "GiB") scale = 1ULL << 30;
  else if (!unit.empty() && unit != "ns") return std::nullopt;
  if (*number > UINT64_MAX / scale) return std::nullopt;
  return *number * scale;
}

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

bool isDRMDevice(const fs::path& target) {
  const std::string text = target.string();
  return text.starts_with("/dev/dri/");
}

}  // namespace

std::optional<DRMClient> parseDRMFdinfo(std::string_view text) {
  DRMClient client;
  bool isDRM = false;
  while (!text.empty()) {
    const std::string_view line = KernelText::nextLine(text);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || !line.starts_with("drm-")) continue;
    const std::string_view key = line.substr(0, colon);
    const std::string_view value = KernelText::trimmed(line.substr(colon + 1));
    if (key == "drm-driver") {
      client.driver = value;
      isDRM = true;
    } else if (key == "drm-pdev") {
      client.pdev = value;
    } else if (key == "drm-client-id") {
      client.clientID = KernelText::unsignedNumber(value);
    } else if (key.starts_with("drm-engine-") && !key.starts_with("drm-engine-capacity-")) {
      if (const auto ns = amount(value)) {
        client.engineNanoseconds = saturatingAdd(client.engineNanoseconds, *ns);
      }
    } else if (key.starts_with("drm-resident-")) {
      if (const auto bytes = amount(value)) {
        client.residentBytes = saturatingAdd(client.residentBytes, *bytes);
      }
    }
  }
  if (!isDRM) return std::nullopt;
  return client;
}

std::vector<DRMClient> readProcessDRMClients(const fs::path& root, std::int32_t pid) {
  const fs::path process = root / "proc" / std::to_string(pid);
  std::vector<DRMClient> clients;
  std::set<std::tuple<std::string, std::string, std::uint64_t>> seen;
  std::error_code error;
  for (fs::directory_iterator it(process / "fd", error), end; !error && it != end;
       it.increment(error)) {
    std::error_code linkError;
    const fs::path target = fs::read_symlink(it->path(), linkError);
    if (linkError || !isDRMDevice(target)) continue;
    const auto text = readKernelText(process / "fdinfo" / it->path().filename());
    if (!text) continue;  // closed meanwhile
    auto client = parseDRMFdinfo(*text);
    if (!client) continue;
    if (const auto identity = client->identity(); identity && !seen.insert(*identity).second) continue;
    clients.push_back(std::move(*client));
  }
  return clients;
}

std::optional<std::uint64_t> drmResidentBytes(const fs::path& root, const std::string& pdev) {
  std::set<std::tuple<std::string, std::string, std::uint64_t>> seen;
  std::optional<std::uint64_t> total;
  std::error_code error;
  for (fs::directory_iterator it(root / "proc", error), end; !error && it != end;
       it.increment(error)) {
    const auto pid = KernelText::unsignedNumber(it->path().filename().string());
    if (!pid || *pid > INT32_MAX) continue;
    for (const DRMClient& client : readProcessDRMClients(root, static_cast<std::int32_t>(*pid))) {
      if (!pdev.empty() && client.pdev != pdev) continue;
      if (const auto identity = client.identity(); identity && !seen.insert(*identity).second) continue;
      total = saturatingAdd(total.value_or(0), client.residentBytes);
    }
  }
  return total;
}

}  // namespace vorbel
