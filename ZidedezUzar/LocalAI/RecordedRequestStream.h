#pragma once
// The decoding state of one recorded request file, fed one line at a time.
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "ZidedezUzar/LocalAI/RecordedRequest.h"

namespace vorbel {

struct RecordedRequestStream {
  std::optional<RecordedRequest::Row> header;
  std::optional<WallTime> start;
  std::int64_t previousMs = 0;
  std::optional<std::int64_t> requestMs;
  std::optional<std::int64_t> visibleMs;
  std::optional<RecordedRequest::Row> completion;
  std::vector<RecordedRequest::Sample> samples;  // every sample row so far
  std::int64_t machineSamples = 0;               // sample rows of a version 1 file
  bool machineOnlyFinished = false;
  std::optional<RecordedRequest> finished;

  // Advances by one line (without its LF). After a failure the stream must not be used again.
  Expected<void, RecordedRequestFailure> feed(std::string_view line, std::stop_token stop = {});

  // No further line is accepted.
  bool isComplete() const { return machineOnlyFinished || finished.has_value(); }
  // A request has started (start and request rows seen) and not yet finished.
  bool isUnderWay() const { return start && requestMs && !finished; }
};

}  // namespace vorbel
