#pragma once
// One loaded model of a local model server (Ollama or another runner).
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "Platform/Base/WallTime.h"
#include "ZidedezUzar/Snapshot/OllamaRunner.h"

namespace vorbel {

struct OllamaModel {
  std::string name;
  std::uint64_t sizeBytes = 0;
  std::uint64_t vramBytes = 0;  // Ollama reports 0 for a model that runs on the CPU
  std::optional<WallTime> expiresAt;
  std::optional<std::int64_t> contextLength;
  std::optional<OllamaRunner> runner;
  std::optional<std::string> quantization;
  std::optional<std::string> parameterSize;
  std::optional<std::string> format;
  std::optional<std::string> family;
  // Set by the source after building the model; never written to JSON.
  std::optional<std::string> digest;

  // Bytes held in GPU memory: the reported GPU memory, at most the size. Ollama on Linux reports
  // 0 for a model on the CPU (no usable GPU, or the GPU is full), so 0 means none on the GPU.
  std::uint64_t gpuBytes() const { return std::min(sizeBytes, vramBytes); }

  // The present ones of quantization and parameter size, joined by ", ".
  std::optional<std::string> detailText() const;

  bool operator==(const OllamaModel&) const = default;
};

}  // namespace vorbel
