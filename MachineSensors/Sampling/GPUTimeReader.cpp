/*
 * Adds up the GPU time of chosen processes. read() asks a walk for GPU clients, takes the pid from
 * each client's creator text, drops processes whose owners are excluded or unknown, and sums the
 * rest per pid. live() builds the walk and the owner lookup for a Linux tree under a root
 * directory, wrapping each DRM client in the same creator and usage form that read() takes apart.
 */
#include "MachineSensors/Sampling/GPUTimeReader.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "MachineSensors/Sampling/Linux/DRMHolders.h"

namespace vorbel {

std::optional<std::int32_t> GPUTimeReader::creatorPID(std::string_view creator) {
  if (!creator.starts_with("pid ")) return std::nullopt;
  creator.remove_prefix(4);
  // find_first_not_of gives npos when the text ends in digits; min turns that into the text's
  // length. Both "pid 4321, name" and "pid 4321" leave 4 digits.
  const std::size_t digits = std::min(creator.find_first_not_of("0123456789"), creator.size());
  if (digits == 0) return std::nullopt;
  std::int32_t pid = 0;
  const auto [end, error] = std::from_chars(creator.data(), creator.data() + digits, pid);
  // A number too large for 32 bits, such as "pid 99999999999", is an error here and yields no pid.
  if (error != std::errc() || end != creator.data() + digits) return std::nullopt;
  return pid;
}

std::optional<std::map<std::int32_t, std::uint64_t>> GPUTimeReader::read(
    const std::set<std::int32_t>& pids) {
  filter_.resolveExcludedUIDs();
  // Without the exclusion list nobody can be ruled out, so there is no reading rather than one
  // that includes excluded users.
  if (!filter_.excludedUIDs) return std::nullopt;
  std::map<std::int32_t, std::uint64_t> reading;
  const bool walked = walk_(pids, [&](const GPUClient& client) {
    const auto creator = client.creator();
    if (!creator) return;
    const auto pid = creatorPID(*creator);
    if (!pid || !pids.contains(*pid)) return;
    const auto uids = owners_(*pid);
    if (!uids) return;
    if (std::any_of(uids->begin(), uids->end(),
                    [&](std::uint32_t uid) { return filter_.excludedUIDs->contains(uid); })) {
      return;
    }
    std::uint64_t time = 0;
    if (const auto usage = client.usage()) {
      for (const auto& entry : *usage) {
        if (const auto found = entry.find("accumulatedGPUTime"); found != entry.end()) {
          time += found->second;
        }
      }
    }
    // Several clients of one process add up. A client without usage still creates an entry of 0,
    // which sets it apart from a process with no client.
    reading[*pid] += time;
  });
  if (!walked) return std::nullopt;
  return reading;
}

namespace {

// Whether the kernel knows any DRM device; without one no process can hold GPU time.
bool hasDRMDevice(const std::filesystem::path& root) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(root / "sys/class/drm", error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("card") || name.starts_with("renderD")) return true;
  }
  return false;
}

}  // namespace

GPUTimeReader GPUTimeReader::live(const std::filesystem::path& root, const Clock& clock) {
  Owners owners = [root](std::int32_t pid) -> std::optional<std::vector<std::uint32_t>> {
    const auto owner = processOwner(pid, root);
    if (!owner) return std::nullopt;
    return owner->uids;
  };
  // Only the asked-for processes are visited, and of those only the ones known to hold a DRM
  // device; a machine without a DRM device has no GPU time to read, so the walk fails at once.
  auto holders = hasDRMDevice(root) ? std::make_shared<DRMHolders>(root, clock) : nullptr;
  Walk walk = [holders](const std::set<std::int32_t>& pids, const Visitor& visit) {
    if (!holders) return false;
    std::set<std::tuple<std::string, std::string, std::uint64_t>> seen;
    for (const auto& [pid, drm] : holders->clients(pids)) {
      // A client shared between processes counts once.
      if (const auto identity = drm.identity(); identity && !seen.insert(*identity).second) continue;
      const std::string creator = "pid " + std::to_string(pid);
      const std::uint64_t time = drm.engineNanoseconds;
      // Both lambdas refer to this iteration's locals, so the client must not be kept after visit
      // returns.
      visit(GPUClient{[&] { return std::optional<std::string>(creator); },
                      [&] {
                        return std::optional<std::vector<std::map<std::string, std::uint64_t>>>(
                            {{{"accumulatedGPUTime", time}}});
                      }});
    }
    return true;
  };
  return GPUTimeReader(ProcessFilter::standard(), std::move(owners), std::move(walk));
}

}  // namespace vorbel
