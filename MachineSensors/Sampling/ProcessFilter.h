#pragma once
// Which processes the program may look at: the current user's, never those of an excluded
// local account. The standard filter excludes the account "studio" (which need not exist).
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorbel {

struct ProcessOwner {
  std::vector<std::uint32_t> uids;  // effective, then real
  std::int32_t parent = 0;
  bool operator==(const ProcessOwner&) const = default;
};

// The owner of a process from /proc/<pid>/status; none when it has ended or cannot be read.
std::optional<ProcessOwner> processOwner(std::int32_t pid, const std::filesystem::path& root = "/");
// The same from the text of a status file.
std::optional<ProcessOwner> parseProcessOwner(std::string_view status);

struct ProcessFilter {
  struct Found {
    std::uint32_t uid;
    bool operator==(const Found&) const = default;
  };
  struct Failed {
    int error;
    bool operator==(const Failed&) const = default;
  };
  struct NotFound {
    bool operator==(const NotFound&) const = default;
  };
  using LookupResult = std::variant<Found, Failed, NotFound>;

  std::vector<std::string> excludedUsers;
  std::function<LookupResult(const std::string&)> lookUp;
  std::optional<std::set<std::uint32_t>> excludedUIDs;  // none: not resolved yet

  // Unresolved: its readers look the accounts up at their first reading, off the main thread. A
  // lookup goes through the name service (on a systemd desktop a round trip to its user
  // database), which the app's start need not wait for.
  static ProcessFilter standard();
  static LookupResult lookUpUser(const std::string& name);

  // Resolves the excluded ids unless done; a failed lookup leaves them unresolved.
  void resolveExcludedUIDs();
  bool allows(std::uint32_t uid) const;
  // Whether a process of this owner may be read: owned, not by an excluded account, and the
  // excluded accounts known.
  bool allowsOwner(const ProcessOwner& owner) const;
  // The allowed pids, in the order given.
  std::vector<std::int32_t> allowedPIDs(
      const std::vector<std::int32_t>& pids,
      const std::function<std::optional<ProcessOwner>(std::int32_t)>& owners) const;
};

// The pids of the current user's processes under `root`/proc, in directory order.
std::vector<std::int32_t> ownUserPIDs(const std::filesystem::path& root = "/");
// The processes whose effective user is one of `accounts`.
std::vector<std::int32_t> pidsOfAccounts(const std::set<std::uint32_t>& accounts,
                                         const std::filesystem::path& root = "/");

}  // namespace vorbel
