/*
 * Decides which processes may be read, from the user ids that own them. Account names are first
 * resolved to ids, and until that has succeeded every check refuses. Owners come from the text of
 * a process's status file, while the pid lists come from the owner of each folder under proc,
 * which saves opening a file per process.
 */
#include "MachineSensors/Sampling/ProcessFilter.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "MachineSensors/Sampling/Linux/DirectoryEntries.h"
#include "MachineSensors/Sampling/Linux/KernelFile.h"
#include "MachineSensors/Sampling/Linux/KernelText.h"
#include "Platform/Base/FileDescriptor.h"

namespace vorbel {

std::optional<ProcessOwner> processOwner(std::int32_t pid, const std::filesystem::path& root) {
  if (pid <= 0) return std::nullopt;
  const auto text = readKernelText(root / "proc" / std::to_string(pid) / "status");
  if (!text) return std::nullopt;
  return parseProcessOwner(*text);
}

// The first number after "Uid:" is the real user and the second the effective one, so "Uid: 1000
// 0" yields the uids {0, 1000}. Lines may come in any order.
std::optional<ProcessOwner> parseProcessOwner(std::string_view status) {
  std::optional<std::uint64_t> real, effective, parent;
  std::string_view rest = status;
  while (!rest.empty()) {
    std::string_view line = KernelText::nextLine(rest);
    if (line.starts_with("Uid:")) {
      line.remove_prefix(4);
      real = KernelText::unsignedNumber(KernelText::nextWord(line));
      effective = KernelText::unsignedNumber(KernelText::nextWord(line));
    } else if (line.starts_with("PPid:")) {
      parent = KernelText::unsignedNumber(line.substr(5));
    }
  }
  // Both ids are required and must fit 32 bits, as a cut-off value could match another account. A
  // missing parent is tolerated and becomes 0.
  if (!real || !effective || *real > UINT32_MAX || *effective > UINT32_MAX) return std::nullopt;
  return ProcessOwner{{static_cast<std::uint32_t>(*effective), static_cast<std::uint32_t>(*real)},
                      static_cast<std::int32_t>(parent.value_or(0))};
}

ProcessFilter ProcessFilter::standard() { return {{"studio"}, &ProcessFilter::lookUpUser, std::nullopt}; }

ProcessFilter::LookupResult ProcessFilter::lookUpUser(const std::string& name) {
  constexpr long largest = 1'048'576;
  const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  if (size > largest) return Failed{ERANGE};
  // sysconf returns -1 when the system suggests no size; that and small suggestions start at 1024
  // bytes.
  std::size_t length = size > 1024 ? static_cast<std::size_t>(size) : 1024;
  while (true) {
    std::vector<char> buffer(length, 0);
    struct passwd entry {};
    struct passwd* result = nullptr;
    const int code = ::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &result);
    if (code == ERANGE) {
      // Stops the doubling at 1,048,576 bytes: from 1024 the buffer can grow ten times, and one
      // more ERANGE is reported as a failure.
      if (length > largest / 2) return Failed{ERANGE};
      length *= 2;
      continue;
    }
    if (code != 0) return Failed{code};
    // A zero code with no result means that the lookup worked and the account does not exist.
    if (!result) return NotFound{};
    return Found{result->pw_uid};
  }
}

// All or nothing: if one name is found and the next fails, no id is stored and the next call looks
// them all up again. An account that does not exist adds no id, so the set may end up empty, which
// still counts as resolved.
void ProcessFilter::resolveExcludedUIDs() {
  if (excludedUIDs) return;
  std::set<std::uint32_t> uids;
  for (const std::string& name : excludedUsers) {
    const LookupResult result = lookUp(name);
    if (std::holds_alternative<Failed>(result)) return;
    if (const auto* found = std::get_if<Found>(&result)) uids.insert(found->uid);
  }
  excludedUIDs = std::move(uids);
}

bool ProcessFilter::allows(std::uint32_t uid) const {
  return excludedUIDs && !excludedUIDs->contains(uid);
}

bool ProcessFilter::allowsOwner(const ProcessOwner& owner) const {
  // none_of is true for an empty list, so an owner without ids has to be refused here.
  if (owner.uids.empty() || !excludedUIDs) return false;
  return std::none_of(owner.uids.begin(), owner.uids.end(),
                      [this](std::uint32_t uid) { return excludedUIDs->contains(uid); });
}

// A pid whose owner cannot be found, for example because the process has just ended, is left out.
std::vector<std::int32_t> ProcessFilter::allowedPIDs(
    const std::vector<std::int32_t>& pids,
    const std::function<std::optional<ProcessOwner>(std::int32_t)>& owners) const {
  std::vector<std::int32_t> allowed;
  for (std::int32_t pid : pids) {
    const auto owner = owners(pid);
    if (owner && allowsOwner(*owner)) allowed.push_back(pid);
  }
  return allowed;
}

std::vector<std::int32_t> pidsOfAccounts(const std::set<std::uint32_t>& accounts,
                                         const std::filesystem::path& root) {
  std::vector<std::int32_t> pids;
  // Straight from the folder's entries: path objects cost more than the system calls.
  const FileDescriptor proc(::open((root / "proc").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  forEachDirent(proc.get(), [&](const dirent64& entry) {
    const auto pid = numberNamed(entry.d_name);
    if (!pid || *pid == 0) return;
    // The folder of a process belongs to its effective user.
    struct stat info {};
    // A process can end between the listing and this call; it is then skipped like one of another
    // account.
    if (::fstatat(proc.get(), entry.d_name, &info, 0) != 0 || !accounts.contains(info.st_uid)) return;
    pids.push_back(*pid);
  });
  return pids;
}

std::vector<std::int32_t> ownUserPIDs(const std::filesystem::path& root) {
  return pidsOfAccounts({static_cast<std::uint32_t>(::getuid())}, root);
}

}  // namespace vorbel
