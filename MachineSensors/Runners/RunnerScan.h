#pragma once
// What one process scan found among the user's processes.
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "MachineSensors/Ollama/LlamaServerProcess.h"
#include "MachineSensors/Sampling/RunnerProcessSystem.h"

namespace vorbel {

struct RunnerScan {
  // Every process named "ollama" (any letter case), with all its descendants.
  std::set<std::int32_t> ollamaPIDs;
  // llama-servers that Ollama started and supervises, by ascending pid.
  std::vector<LlamaServerProcess> ollamaEngines;
  // Stand-alone llama-servers, by ascending pid.
  std::vector<LlamaServerProcess> llamaServers;
  // Processes and ports for the fingerprinter.
  std::vector<RunnerCandidate> candidates;
  // The llama-servers running under each LM Studio process.
  std::map<std::int32_t, std::vector<std::int32_t>> lmStudioEngines;

  bool operator==(const RunnerScan&) const = default;
};

}  // namespace vorbel
