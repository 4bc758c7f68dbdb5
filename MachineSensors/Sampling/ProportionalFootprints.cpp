#include "MachineSensors/Sampling/ProportionalFootprints.h"

#include <algorithm>

namespace vorbel {

std::vector<const ProportionalFootprints::Process*> ProportionalFootprints::sharingExecutables(
    const std::vector<Process>& processes) const {
  std::unordered_map<std::string_view, std::size_t> counts;
  for (const Process& process : processes) ++counts[process.executable];
  std::vector<const Process*> sharing;
  for (const Process& process : processes) {
    if (counts[process.executable] > 1) sharing.push_back(&process);
  }
  return sharing;
}

void ProportionalFootprints::refresh(const std::vector<const Process*>& sharing, std::uint64_t now) {
  // Those never read come first, then those read longest ago; of equals, the first listed.
  std::vector<std::pair<std::uint64_t, std::size_t>> due;  // the time read (0: never), the place
  for (std::size_t place = 0; place < sharing.size(); ++place) {
    const auto known = surplus_.find(sharing[place]->key);
    if (known == surplus_.end()) {
      due.emplace_back(0, place);
    } else if (now >= known->second.readAt && now - known->second.readAt >= refreshNanoseconds) {
      due.emplace_back(known->second.readAt + 1, place);
    }
  }
  const std::size_t count = std::min(due.size(), readsPerCall);
  std::partial_sort(due.begin(), due.begin() + static_cast<std::ptrdiff_t>(count), due.end());
  for (std::size_t i = 0; i < count; ++i) {
    const Process& process = *sharing[due[i].second];
    const std::uint64_t cheap = *process.footprint;
    const std::optional<std::uint64_t> proportional = read_(process.key);
    // Unreadable: the cheap figure stands, until the next try.
    const std::uint64_t surplus = proportional ? cheap - std::min(*proportional, cheap) : 0;
    surplus_[process.key] = Surplus{cheap, surplus, now};
  }
}

void ProportionalFootprints::correct(const std::vector<Process>& processes, std::uint64_t now) {
  if (!read_) return;
  const std::vector<const Process*> sharing = sharingExecutables(processes);
  std::unordered_map<ProcessKey, Surplus> kept;
  kept.reserve(sharing.size());
  for (const Process* process : sharing) {
    if (auto known = surplus_.extract(process->key)) kept.insert(std::move(known));
  }
  surplus_ = std::move(kept);
  refresh(sharing, now);

  struct Share {
    double surplus = 0, footprint = 0;
  };
  std::unordered_map<std::string_view, Share> shares;
  for (const Process* process : sharing) {
    if (const auto known = surplus_.find(process->key); known != surplus_.end()) {
      Share& share = shares[process->executable];
      share.surplus += static_cast<double>(known->second.bytes);
      share.footprint += static_cast<double>(known->second.footprint);
    }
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

}  // namespace vorbel
