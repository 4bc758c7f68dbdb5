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
  std::uint64_t vramBytes = 0;  // 0 when the server does not say
  std::optional<WallTime> expiresAt;
  std::optional<std::int64_t> contextLength;
  std::optional<OllamaRunner> runner;
  std::optional<std::string> quantization;
  std::optional<std::string> parameterSize;
  std::optional<std::string> format;
  std::optional<std::string> family;
  // Set by the source after building the model; never written to JSON.
  std::optional<std::string> digest;

  // Bytes that count as held in GPU memory: the whole size when the server reports no GPU
  // memory, else the smaller of size and GPU memory.
  std::uint64_t gpuBytes() const { return vramBytes == 0 ? sizeBytes : std::min(sizeBytes, vramBytes); }

  // The present ones of quantization and parameter size, joined by ", ".
  std::optional<std::string> detailText() const;

  bool operator==(const OllamaModel&) const = default;
};

}  // namespace vorbel
