#pragma once
// One benchmark request recorded by the separate recorder tool: a JSONL file of a start row,
// machine sample rows, timing rows and an end row, assembled into one value.
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Base/Expected.h"
#include "Platform/Base/Uuid.h"
#include "Platform/Base/WallTime.h"
#include "ZidedezUzar/Snapshot/MemoryPressureLevel.h"
#include "ZidedezUzar/LocalAI/RecordedRequestFailure.h"
#include "ZidedezUzar/Snapshot/ThermalPressure.h"

namespace vorbel {

struct RecordedRequest {
  using ImportError = RecordedImportError;

  // The "benchmark" object of a start row; every key optional.
  struct Benchmark {
    std::optional<std::string> promptID;
    std::optional<std::string> modelDigest;
    std::optional<std::string> quantization;
    std::optional<std::string> ollamaVersion;
    std::optional<std::string> residencyBefore;  // "warm" or "cold"
    std::optional<std::string> thinkingSetting;  // "on" or "off"
    std::optional<std::int64_t> requestedContext;
    std::optional<std::int64_t> contextBefore;

    bool operator==(const Benchmark&) const = default;
  };

  // Any line of a file, before its kind is looked at.
  struct Row {
    std::string type;  // "start", "sample", "request", "firstVisible", "completion", "end"
    std::optional<std::int64_t> formatVersion;
    std::optional<std::int64_t> elapsedMs;
    std::optional<std::int64_t> observedContext;
    std::optional<std::int64_t> sampleCount;
    std::optional<std::string> source;
    std::optional<std::string> startTime;  // kept as written
    std::optional<std::string> reason;
    std::optional<std::string> chip;
    std::optional<std::string> osVersion;
    std::optional<std::string> stopReason;
    std::optional<double> ramGiB;
    std::optional<Benchmark> benchmark;
    std::optional<std::int64_t> evalCount;
    std::optional<std::int64_t> promptEvalCount;
    std::optional<std::int64_t> promptEvalCachedCount;
    std::optional<double> evalDuration;        // nanoseconds
    std::optional<double> loadDuration;        // nanoseconds
    std::optional<double> promptEvalDuration;  // nanoseconds

    bool operator==(const Row&) const = default;
  };

  // A machine sample row of a version 2 file.
  struct Sample {
    std::int64_t elapsedMs = 0;
    std::optional<double> gpuClockMHz;
    std::optional<std::string> thermalPressure;
    std::optional<std::string> memoryPressureLevel;
    std::optional<double> swapWriteBytesPerSecond;
    std::optional<double> swapUsedGiB;
    std::optional<bool> lowPowerMode;

    std::optional<ThermalPressure> thermal() const {
      return thermalPressure ? fromRawValue<ThermalPressure>(*thermalPressure) : std::nullopt;
    }
    std::optional<MemoryPressureLevel> memory() const {
      return memoryPressureLevel ? fromRawValue<MemoryPressureLevel>(*memoryPressureLevel) : std::nullopt;
    }

    bool operator==(const Sample&) const = default;
  };

  Uuid sessionID;  // fresh for every assembled request, never read from the file
  WallTime start;
  std::int64_t requestMs = 0;
  std::int64_t completionMs = 0;
  std::optional<std::int64_t> visibleMs;
  std::optional<double> rate;      // tokens per second
  std::optional<double> loadMs;
  std::optional<double> promptMs;
  std::vector<Sample> samples;     // those inside the request, in time order
  Row header;
  Row completion;
  Row end;

  // The request of one whole file, or none for a complete version 1 file (machine samples only).
  static Expected<std::optional<RecordedRequest>, RecordedRequestFailure> read(std::string_view bytes,
                                                                              std::stop_token stop = {});

  // Whether this request and `other` ran under the same warm conditions, judged from this one.
  bool matches(const RecordedRequest& other) const;

  bool warm() const;
  // "Warm", "Cold" or "Unknown residency".
  std::string residency() const;
  // The model digest as written; none when missing, empty or "unknown" in any letter case.
  std::optional<std::string> modelIdentity() const;
  // "Warm · context 8192 · thinking off · 0/412 prompt tokens cached".
  std::string conditions() const;
  // The Low Power Mode every kept sample shares; none without samples or when they disagree.
  std::optional<bool> lowPowerModeThroughout() const;

  bool operator==(const RecordedRequest&) const = default;
};

}  // namespace vorbel
