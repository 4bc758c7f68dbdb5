#pragma once
// Finds the processes AI coding tools left behind (re-parented to pid 1) and counts them per
// tool. While a tool runs, everything under it is remembered, so its children are recognised
// once they are left behind even when their own executables say nothing about the tool.
#include <string>
#include <unordered_map>
#include <vector>

#include "MachineSensors/Sampling/CodingTools.h"
#include "MachineSensors/Sampling/ProcessKey.h"
#include "MachineSensors/Sampling/ProcessSample.h"
#include "ZidedezUzar/LocalAI/LeftoverFamily.h"

namespace vorbel {

class LeftoverTracker {
 public:
  std::vector<LeftoverFamily> update(const std::vector<ProcessSample>& samples);
  // The same with the samples' roots already found.
  std::vector<LeftoverFamily> update(const std::vector<ProcessSample>& samples, const ProcessRoots& roots);

  const std::unordered_map<ProcessKey, std::string>& toolByProcess() const { return toolByProcess_; }

 private:
  std::unordered_map<ProcessKey, std::string> toolByProcess_;
};

}  // namespace vorbel
