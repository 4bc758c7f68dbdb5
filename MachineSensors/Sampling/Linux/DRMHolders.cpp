/*
 * Finds which processes hold DRM devices and reads their usage records. A request walks the
 * descriptor tables of processes not seen since the last rescan, keeps the descriptors that link
 * to a DRM device, and then reads the fdinfo of those kept. The memory total runs through the same
 * path with the pids of all numbered /proc entries, so both kinds of request share and update one
 * cache.
 */
#include "MachineSensors/Sampling/Linux/DRMHolders.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <tuple>

#include "MachineSensors/Sampling/Linux/DirectoryEntries.h"

namespace vorbel {
namespace {

// Far beyond any fdinfo text (a client with every engine and region is a few kilobytes).
constexpr std::size_t maxFdinfoSize = 1 << 16;

using ClientIdentity = std::tuple<std::string, std::string, std::uint64_t>;

bool isDRMDevice(std::string_view target) { return target.starts_with("/dev/dri/"); }

}  // namespace

// Later opens are relative to this descriptor, so the root path is resolved once.
DRMHolders::DRMHolders(const std::filesystem::path& root, const Clock& clock)
    : proc_(::open((root / "proc").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), clock_(clock) {}

std::vector<int> DRMHolders::drmDescriptors(std::int32_t pid) {
  ++tablesWalked_;
  std::vector<int> found;
  const FileDescriptor table(::openat(proc_.get(), ProcPath(pid, "fd").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  forEachEntry(table.get(), [&](const char* name) {
    const auto fd = numberNamed(name);
    if (!fd) return;
    std::array<char, 64> target;
    // readlinkat adds no terminating null and cuts long targets at 64 bytes; the returned length
    // bounds the view, and a cut target still holds the nine characters compared.
    const ssize_t length = ::readlinkat(table.get(), name, target.data(), target.size());
    if (length > 0 && isDRMDevice(std::string_view(target.data(), static_cast<std::size_t>(length)))) {
      found.push_back(*fd);
    }
  });
  return found;
}

std::optional<DRMClient> DRMHolders::client(std::int32_t pid, int fd) {
  const FileDescriptor file(::openat(proc_.get(), ProcPath(pid, "fdinfo", fd).c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return std::nullopt;  // closed meanwhile, or the process ended
  buffer_.resize(4096);
  std::size_t size = 0;
  while (true) {
    if (size == buffer_.size()) {
      // The buffer doubles from 4096 to 65536 bytes; a text that fills the last size is given up
      // rather than parsed in part.
      if (size >= maxFdinfoSize) return std::nullopt;
      buffer_.resize(size * 2);
    }
    const ssize_t got = ::read(file.get(), buffer_.data() + size, buffer_.size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  return parseDRMFdinfo(std::string_view(buffer_.data(), size));
}

std::vector<std::pair<std::int32_t, DRMClient>> DRMHolders::clients(const std::set<std::int32_t>& pids) {
  const Instant now = clock_.now();
  if (!lastRescan_ || now - *lastRescan_ >= rescanInterval) {
    walked_.clear();
    holders_.clear();
    lastRescan_ = now;
  }
  std::vector<std::pair<std::int32_t, DRMClient>> found;
  for (const std::int32_t pid : pids) {
    // insert reports true just for a pid not walked since the rescan, so a process without DRM
    // descriptors is not walked again on each request.
    if (walked_.insert(pid).second) {
      if (auto descriptors = drmDescriptors(pid); !descriptors.empty()) holders_[pid] = std::move(descriptors);
    }
    const auto held = holders_.find(pid);
    if (held == holders_.end()) continue;
    // Several descriptors may share one client; a descriptor that no longer is a client (closed,
    // or its number reused) is dropped until the next rescan.
    std::set<ClientIdentity> seen;
    // The predicate does the reading too: it collects clients in `found` while deciding which
    // descriptors to drop.
    std::erase_if(held->second, [&](int fd) {
      auto drm = client(pid, fd);
      if (!drm) return true;
      if (const auto identity = drm->identity(); !identity || seen.insert(*identity).second) {
        found.emplace_back(pid, std::move(*drm));
      }
      // A descriptor whose client was already seen is kept, so the client still shows if the other
      // descriptor closes.
      return false;
    });
    if (held->second.empty()) holders_.erase(held);
  }
  // Processes no longer asked for have ended (or are no longer of interest).
  std::erase_if(walked_, [&](std::int32_t pid) { return !pids.contains(pid); });
  // Asking for a smaller set therefore forgets the other processes, and their tables are walked
  // anew when they are next asked for.
  std::erase_if(holders_, [&](const auto& holder) { return !pids.contains(holder.first); });
  return found;
}

std::optional<std::uint64_t> DRMHolders::residentBytes(const std::string& pdev) {
  std::set<std::int32_t> pids;
  forEachEntry(proc_.get(), [&](const char* name) {
    if (const auto pid = numberNamed(name); pid && *pid > 0) pids.insert(*pid);
  });
  // clients() removes duplicates within a process, but processes can share a client through an
  // inherited or passed descriptor, so a second set spans them all. Clients without an identity
  // cannot be matched and are each added.
  std::set<ClientIdentity> seen;
  std::optional<std::uint64_t> total;
  for (const auto& [pid, client] : clients(pids)) {
    if (!pdev.empty() && client.pdev != pdev) continue;
    if (const auto identity = client.identity(); identity && !seen.insert(*identity).second) continue;
    // A client with no resident memory still makes the total 0 instead of none.
    total = saturatingAdd(total.value_or(0), client.residentBytes);
  }
  return total;
}

}  // namespace vorbel
