#include "MachineSensors/Sampling/ProportionalFootprints.h"

#include <algorithm>
#include <unordered_set>

namespace vorbel {

namespace {

// A process by its program and pid, or a family by its program and parent.
std::uint64_t relative(std::uint32_t program, std::int32_t pid) {
  return std::uint64_t{program} << 32 | static_cast<std::uint32_t>(pid);
}

}  // namespace

std::vector<const ProportionalFootprints::Process*> ProportionalFootprints::sharing(
    const std::vector<Process>& processes) {
  // Programs by number, and how many processes run each.
  std::unordered_map<std::string_view, std::uint32_t> programs;
  std::vector<std::size_t> runningEach;
  std::vector<std::uint32_t> programOf;
  programOf.reserve(processes.size());
  for (const Process& process : processes) {
    const auto [program, added] = programs.try_emplace(process.executable, runningEach.size());
    if (added) runningEach.push_back(0);
    ++runningEach[program->second];
    programOf.push_back(program->second);
  }
  std::unordered_set<std::uint64_t> present;
  std::unordered_map<std::uint64_t, std::size_t> children;  // by program and parent
  for (std::size_t i = 0; i < processes.size(); ++i) {
    if (runningEach[programOf[i]] < 2) continue;
    present.insert(relative(programOf[i], processes[i].key.pid));
    ++children[relative(programOf[i], processes[i].parent)];
  }
  std::vector<const Process*> sharing;
  for (std::size_t i = 0; i < processes.size(); ++i) {
    const Process& process = processes[i];
    const auto family = children.find(relative(programOf[i], process.parent));
    if (family == children.end()) continue;  // alone with its program
    const bool forked = present.contains(relative(programOf[i], process.parent));
    const bool forks = children.contains(relative(programOf[i], process.key.pid));
    if (forked || forks || family->second > 1) sharing.push_back(&process);
  }
  return sharing;
}

namespace {

// `count` of `processes`, spread over all of them, since the first listed (the parent of
// forked workers, say) need not be like the rest.
template <class Process>
void takeSpread(const std::vector<const Process*>& processes, std::size_t count, std::vector<const Process*>& into) {
  count = std::min(count, processes.size());
  for (std::size_t i = 0; i < count; ++i) into.push_back(processes[i * processes.size() / count]);
}

}  // namespace

std::vector<const ProportionalFootprints::Process*> ProportionalFootprints::due(
    const std::vector<const Process*>& sharing, std::uint64_t now, std::size_t reads) const {
  // Processes not read yet, by executable in the order first seen, and how many of each
  // executable are known.
  std::vector<std::string_view> executables;
  std::unordered_map<std::string_view, std::pair<std::size_t, std::vector<const Process*>>> unreadOf;
  std::vector<std::pair<std::uint64_t, const Process*>> stale;  // with the time each was read
  for (const Process* process : sharing) {
    auto [entry, added] = unreadOf.try_emplace(process->executable);
    if (added) executables.push_back(process->executable);
    const auto known = surplus_.find(process->key);
    entry->second.first += known != surplus_.end();
    if (!process->mayShow) continue;
    if (known == surplus_.end()) {
      entry->second.second.push_back(process);
    } else if (now >= known->second.readAt && now - known->second.readAt >= refreshNanoseconds) {
      stale.emplace_back(known->second.readAt, process);
    }
  }
  // New ones first, for each executable no more than make it known from as many processes as
  // one read takes: reading thousands of its idle workers one by one would tell no more.
  std::vector<const Process*> unread;
  for (const std::string_view executable : executables) {
    const auto& [known, processes] = unreadOf.at(executable);
    const std::size_t learnt = std::max(known, firstReads(executable));
    if (learnt < readsPerCall) takeSpread(processes, readsPerCall - learnt, unread);
  }
  std::vector<const Process*> chosen;
  takeSpread(unread, reads, chosen);
  // Then those read longest ago.
  const std::size_t count = std::min(stale.size(), reads - chosen.size());
  std::partial_sort(stale.begin(), stale.begin() + static_cast<std::ptrdiff_t>(count), stale.end());
  for (std::size_t i = 0; i < count; ++i) chosen.push_back(stale[i].second);
  return chosen;
}

bool ProportionalFootprints::refresh(const std::vector<const Process*>& sharing, std::uint64_t now,
                                     std::size_t reads) {
  if (!read_) return false;
  std::unordered_map<ProcessKey, Surplus> kept;
  kept.reserve(sharing.size());
  for (const Process* process : sharing) {
    if (auto known = surplus_.extract(process->key)) kept.insert(std::move(known));
  }
  surplus_ = std::move(kept);
  forgetPastBefore(now);
  const std::vector<const Process*> chosen = due(sharing, now, reads);
  for (const Process* process : chosen) {
    const std::uint64_t cheap = *process->footprint;
    const std::optional<std::uint64_t> proportional = read_(process->key);
    // Unreadable: the cheap figure stands, until the next try.
    const std::uint64_t surplus = proportional ? cheap - std::min(*proportional, cheap) : 0;
    const Surplus read{cheap, surplus, now};
    const bool first = surplus_.insert_or_assign(process->key, read).second;
    past_[std::string(process->executable)].push_back({read, first});
  }
  return !chosen.empty();
}

std::size_t ProportionalFootprints::firstReads(std::string_view executable) const {
  const auto past = past_.find(executable);
  if (past == past_.end()) return 0;
  return static_cast<std::size_t>(
      std::count_if(past->second.begin(), past->second.end(), [](const Past& read) { return read.firstOfProcess; }));
}

void ProportionalFootprints::forgetPastBefore(std::uint64_t now) {
  for (auto executable = past_.begin(); executable != past_.end();) {
    std::erase_if(executable->second, [&](const Past& read) {
      return now >= read.surplus.readAt && now - read.surplus.readAt >= refreshNanoseconds;
    });
    executable = executable->second.empty() ? past_.erase(executable) : std::next(executable);
  }
}

void ProportionalFootprints::Share::add(const Surplus& read) {
  surplus += static_cast<double>(read.bytes);
  footprint += static_cast<double>(read.footprint);
}

void ProportionalFootprints::apply(const std::vector<const Process*>& sharing) const {
  if (!read_) return;
  std::unordered_map<std::string_view, Share> shares;
  for (const Process* process : sharing) {
    if (const auto known = surplus_.find(process->key); known != surplus_.end()) {
      shares[process->executable].add(known->second);
    }
  }
  // An executable none of whose live processes was read: what its ended ones showed.
  for (const Process* process : sharing) {
    const auto past = past_.find(process->executable);
    if (past == past_.end() || shares.contains(process->executable)) continue;
    Share& share = shares[process->executable];
    for (const Past& read : past->second) share.add(read.surplus);
  }
  for (const Process* process : sharing) {
    std::uint64_t& footprint = *process->footprint;
    std::uint64_t surplus = 0;
    if (const auto known = surplus_.find(process->key); known != surplus_.end()) {
      surplus = known->second.bytes;
    } else if (const auto share = shares.find(process->executable);
               share != shares.end() && share->second.footprint > 0) {
      surplus = static_cast<std::uint64_t>(static_cast<double>(footprint) * share->second.surplus /
                                           share->second.footprint);
    }
    footprint -= std::min(surplus, footprint);
  }
}

void ProportionalFootprints::correct(const std::vector<Process>& processes, std::uint64_t now) {
  const std::vector<const Process*> shared = sharing(processes);
  refresh(shared, now);
  apply(shared);
}

}  // namespace vorbel
