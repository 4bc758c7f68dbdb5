/*
 * Names the tool behind orphaned processes and sums their count and memory per tool. An update
 * first picks the roots directly under pid 1, taking the tool remembered by the previous update or
 * else the one the executable path gives. A second pass books the processes under those roots and
 * rebuilds the memory, also from processes under tools still running, so an update has to see a
 * child under its live tool to recognise it later by that memory.
 */
#include "MachineSensors/Sampling/LeftoverTracker.h"

#include <algorithm>
#include <map>

#include "MachineSensors/Sampling/CodingTools.h"

namespace vorbel {

std::vector<LeftoverFamily> LeftoverTracker::update(const std::vector<ProcessSample>& samples) {
  return update(samples, processRoots(samples));
}

std::vector<LeftoverFamily> LeftoverTracker::update(const std::vector<ProcessSample>& samples,
                                                    const ProcessRoots& roots) {
  std::unordered_map<std::int32_t, const ProcessSample*> byPID;
  for (const ProcessSample& sample : samples) byPID.try_emplace(sample.pid, &sample);

  std::unordered_map<std::int32_t, std::string> leftBehind;  // root pid to tool
  for (const ProcessSample& sample : samples) {
    if (sample.pid <= 1 || sample.parent != 1 || sample.bundleID) continue;
    std::optional<std::string> tool;
    // The start time is part of the key, so a new process that reuses a pid does not inherit the
    // old one's tool.
    if (const auto known = toolByProcess_.find({sample.pid, sample.startTime});
        known != toolByProcess_.end()) {
      tool = known->second;
    } else {
      tool = codingTool(sample.executablePath);
    }
    if (tool) leftBehind.try_emplace(sample.pid, *tool);
  }

  std::unordered_map<ProcessKey, std::string> memory;
  std::map<std::string, LeftoverFamily> families;
  for (const ProcessSample& sample : samples) {
    if (sample.pid <= 1) continue;
    const auto rootEntry = roots.find(sample.pid);
    // A process without an entry in the roots counts as its own root.
    const std::int32_t root = rootEntry == roots.end() ? sample.pid : rootEntry->second;
    const ProcessKey key{sample.pid, sample.startTime};
    if (const auto tool = leftBehind.find(root); tool != leftBehind.end()) {
      memory[key] = tool->second;
      LeftoverFamily& family = families[tool->second];
      family.tool = tool->second;
      family.processCount += 1;
      family.memoryBytes += sample.memoryBytes;
      continue;
    }
    const auto rootSample = byPID.find(root);
    if (rootSample == byPID.end() || !rootSample->second->isToolRoot ||
        rootSample->second->parent == 1) {
      continue;
    }
    if (auto tool = codingTool(rootSample->second->name, rootSample->second->executablePath)) {
      memory[key] = *tool;
    }
  }
  // Replacing the whole map forgets ended processes; leftovers were written to it again above, so
  // they stay recognised.
  toolByProcess_ = std::move(memory);

  std::vector<LeftoverFamily> result;
  for (auto& [tool, family] : families) result.push_back(std::move(family));
  std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) {
    return a.memoryBytes != b.memoryBytes ? a.memoryBytes > b.memoryBytes : a.tool < b.tool;
  });
  return result;
}

}  // namespace vorbel
