/*
 * Assembles the decoded lines of a recorder file into one request, then answers questions about
 * its conditions. `read` cuts the bytes into lines and passes each non-empty one to `feed`, which
 * works as a state machine: a start row fixes the format version, and the rows after it must come
 * in the order that version allows. On the end row of a version 2 file, `feed` builds the finished
 * request from what the stream has gathered, while a version 1 file only has its samples counted.
 * The remaining methods work on the assembled value, and `matches` combines several of them to
 * decide whether two runs can be compared.
 */
#include "ZidedezUzar/LocalAI/RecordedRequest.h"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>

#include "Platform/Base/Rfc3339.h"
#include "ZidedezUzar/LocalAI/RecordedRequestLine.h"
#include "ZidedezUzar/LocalAI/RecordedRequestStream.h"

namespace vorbel {

namespace {

using Row = RecordedRequest::Row;
using Sample = RecordedRequest::Sample;
using Failure = Unexpected<RecordedRequestFailure>;

Failure invalid() { return unexpected(RecordedRequestFailure(RecordedImportError::invalid)); }

// A duration in nanoseconds as milliseconds, when present and not negative.
std::optional<double> milliseconds(std::optional<double> nanoseconds) {
  // Written as a negated comparison so that NaN is turned away along with negative values. Zero
  // passes: 0 gives 0 ms, and 2,500,000 ns gives 2.5 ms.
  if (!nanoseconds || !(*nanoseconds >= 0)) return std::nullopt;
  return *nanoseconds / 1'000'000;
}

// Tokens per second from the completion row, whose duration is in nanoseconds: 128 tokens in
// 2,000,000,000 ns is 128 / 2 = 64. A missing, zero or negative count or duration gives none.
std::optional<double> generationRate(const Row& completion) {
  if (!completion.evalCount || !completion.evalDuration || *completion.evalCount <= 0 ||
      !(*completion.evalDuration > 0)) {
    return std::nullopt;
  }
  const double rate = static_cast<double>(*completion.evalCount) / (*completion.evalDuration / 1e9);
  // An extremely small duration can still push the quotient to infinity, which must not pass for a
  // rate.
  return std::isfinite(rate) ? std::optional<double>(rate) : std::nullopt;
}

// Present, not empty and not "unknown" in any letter case (full Unicode case folding).
bool isKnown(const std::optional<std::string>& text) {
  if (!text || text->empty()) return false;
  return icu::UnicodeString::fromUTF8(*text).caseCompare(icu::UnicodeString("unknown"), U_FOLD_CASE_DEFAULT) != 0;
}

// Takes strings and integers alike, since fmt formats both with the same placeholder.
template <class T>
std::string textOr(const std::optional<T>& value, std::string_view fallback) {
  return value ? fmt::format("{}", *value) : std::string(fallback);
}

}  // namespace

Expected<void, RecordedRequestFailure> RecordedRequestStream::feed(std::string_view line, std::stop_token stop) {
  // Cancellation is looked at before anything is decoded, so a stopped read ends at the next line
  // with its own kind of failure instead of `invalid`.
  if (stop.stop_requested()) return unexpected(RecordedRequestFailure(CancellationError{}));
  // Any line after the end row makes the file invalid, even one that would decode.
  if (isComplete()) return invalid();
  Expected<RecordedRequestLine, RecordedRequestFailure> decoded = RecordedRequestLine::decode(line);
  if (!decoded) return unexpected(std::move(decoded).error());
  Row row = std::move(decoded->row);

  if (!header) {
    if (row.type != "start") return invalid();
    // The two versions are told apart by more than the number: a version 1 start must not carry a
    // benchmark object, and a version 2 start must have one, with a real source and a start time.
    // A missing version fits neither and is refused.
    if (row.formatVersion == 1 && !row.benchmark) {
      header = std::move(row);
      return {};
    }
    if (row.formatVersion == 2 && row.benchmark && row.source == "real" && row.startTime) {
      // Parsed before the header is stored, so a version 2 header in the stream implies that
      // `start` is set as well.
      start = Rfc3339::parseWholeSeconds(*row.startTime);
      if (!start) return invalid();
      header = std::move(row);
      return {};
    }
    return invalid();
  }

  if (header->formatVersion == 1) {
    // Version 1 samples are only counted. Their elapsed time and the sample half of the decoded
    // line are not looked at.
    if (row.type == "sample") {
      ++machineSamples;
    } else if (row.type == "end" && row.sampleCount == machineSamples) {
      machineOnlyFinished = true;
    } else {
      return invalid();
    }
    return {};
  }

  // From here on the file is version 2, where every row after the start needs an elapsed time of
  // zero or more.
  if (!row.elapsedMs || *row.elapsedMs < 0) return invalid();
  const std::int64_t elapsed = *row.elapsedMs;
  if (row.type == "sample") {
    Expected<Sample, JsonDecodeError>& sample = decoded->sample;
    // The line may be a good row and still a bad sample, for example with a wrongly typed clock
    // value. The decoding error is passed on as it is, not turned into `invalid`.
    if (!sample) return unexpected(RecordedRequestFailure(sample.error()));
    samples.push_back(std::move(*sample));
    return {};
  }
  // Timing rows never go back in time; sample rows may.
  if (elapsed < previousMs) return invalid();
  previousMs = elapsed;

  // Each step is accepted once and in order: request, then optionally firstVisible, then
  // completion, then end. A repeated, early or unknown row matches no branch and ends in
  // `invalid`.
  if (row.type == "request" && !requestMs) {
    requestMs = elapsed;
  } else if (row.type == "firstVisible" && requestMs && !visibleMs && !completion) {
    visibleMs = elapsed;
  } else if (row.type == "completion" && requestMs && !completion) {
    completion = std::move(row);
  } else if (row.type == "end" && row.reason == "completed" &&
             row.sampleCount == static_cast<std::int64_t>(samples.size()) && start && requestMs && completion) {
    RecordedRequest request;
    request.sessionID = Uuid::random();
    request.start = *start;
    request.requestMs = *requestMs;
    request.visibleMs = visibleMs;
    // The fallback is not reached in practice, because a row without an elapsed time was refused
    // before it could become the completion.
    request.completionMs = completion->elapsedMs.value_or(0);
    request.rate = generationRate(*completion);
    request.loadMs = milliseconds(completion->loadDuration);
    request.promptMs = milliseconds(completion->promptEvalDuration);
    for (Sample& sample : samples) {
      // Both ends belong to the request. With the request at 1000 ms and completion at 2000 ms,
      // samples at 1000 and 2000 stay and those at 999 and 2001 go.
      if (sample.elapsedMs >= request.requestMs && sample.elapsedMs <= request.completionMs) {
        request.samples.push_back(std::move(sample));
      }
    }
    // Sample rows may arrive out of order, so they are sorted here. The stable sort keeps file
    // order among samples with the same time.
    std::stable_sort(request.samples.begin(), request.samples.end(),
                     [](const Sample& a, const Sample& b) { return a.elapsedMs < b.elapsedMs; });
    request.header = *header;
    request.completion = *completion;
    request.end = std::move(row);
    finished = std::move(request);
    samples.clear();
  } else {
    return invalid();
  }
  return {};
}

Expected<std::optional<RecordedRequest>, RecordedRequestFailure> RecordedRequest::read(std::string_view bytes,
                                                                                      std::stop_token stop) {
  RecordedRequestStream stream;
  while (!bytes.empty()) {
    // Without a further LF, `find` gives npos and the minimum makes the rest of the bytes the last
    // line. For "ab\ncd" the first line ends at 2 and three bytes are removed, then "cd" is taken
    // whole. The second minimum stops the removal from running past the end.
    const std::size_t lineEnd = std::min(bytes.find('\n'), bytes.size());
    const std::string_view line = bytes.substr(0, lineEnd);
    bytes.remove_prefix(std::min(lineEnd + 1, bytes.size()));
    if (line.empty()) continue;
    if (Expected<void, RecordedRequestFailure> fed = stream.feed(line, stop); !fed) {
      return unexpected(std::move(fed).error());
    }
  }
  if (stream.machineOnlyFinished) return std::optional<RecordedRequest>();
  if (stream.finished) return std::optional<RecordedRequest>(std::move(*stream.finished));
  // Reached when the input ends before an accepted end row, which includes empty input.
  return invalid();
}

bool RecordedRequest::warm() const {
  return header.benchmark && header.benchmark->residencyBefore == "warm";
}

std::string RecordedRequest::residency() const {
  const std::optional<std::string> residency = header.benchmark ? header.benchmark->residencyBefore : std::nullopt;
  if (residency == "warm") return "Warm";
  if (residency == "cold") return "Cold";
  return "Unknown residency";
}

std::optional<std::string> RecordedRequest::modelIdentity() const {
  if (!header.benchmark || !isKnown(header.benchmark->modelDigest)) return std::nullopt;
  return header.benchmark->modelDigest;
}

std::optional<bool> RecordedRequest::lowPowerModeThroughout() const {
  // The first sample sets the value to compare with. A later sample without a value compares
  // unequal to it, so one gap is enough to give none.
  if (samples.empty() || !samples.front().lowPowerMode) return std::nullopt;
  const bool first = *samples.front().lowPowerMode;
  for (const Sample& sample : samples) {
    if (sample.lowPowerMode != first) return std::nullopt;
  }
  return first;
}

std::string RecordedRequest::conditions() const {
  const std::optional<std::string> thinking = header.benchmark ? header.benchmark->thinkingSetting : std::nullopt;
  const bool thinkingKnown = thinking == "on" || thinking == "off";
  return fmt::format("{} \u00b7 context {} \u00b7 thinking {} \u00b7 {}/{} prompt tokens cached", residency(),
                     textOr(end.observedContext, "unknown"), thinkingKnown ? *thinking : "unknown",
                     textOr(completion.promptEvalCachedCount, "?"), textOr(completion.promptEvalCount, "?"));
}

bool RecordedRequest::matches(const RecordedRequest& other) const {
  // The benchmark objects must be equal as a whole, so the checks below on this request's
  // benchmark hold for the other one too. `warm` also ensures that the object is present before it
  // is dereferenced.
  if (!warm() || other.header.benchmark != header.benchmark) return false;
  const Benchmark& b = *header.benchmark;
  if (!isKnown(b.modelDigest) || !isKnown(b.promptID) || !isKnown(b.quantization) || !isKnown(b.ollamaVersion) ||
      !isKnown(header.chip) || !isKnown(header.osVersion)) {
    return false;
  }
  if (b.thinkingSetting != "on" && b.thinkingSetting != "off") return false;
  // The model must already have been loaded with the requested context, and both end rows must
  // report that same size.
  if (!b.requestedContext || *b.requestedContext <= 0 || b.contextBefore != b.requestedContext) return false;
  if (end.observedContext != b.requestedContext || other.end.observedContext != b.requestedContext) return false;

  const Row& c = completion;
  // The counts must make sense in themselves before they are compared. Zero cached prompt tokens
  // is allowed, but more cached than prompt tokens is not.
  if (!c.promptEvalCount || *c.promptEvalCount <= 0 || !c.promptEvalCachedCount || *c.promptEvalCachedCount < 0 ||
      *c.promptEvalCachedCount > *c.promptEvalCount || !c.evalCount || *c.evalCount <= 0 || !c.stopReason ||
      c.stopReason->empty()) {
    return false;
  }
  const std::optional<bool> lowPower = lowPowerModeThroughout();
  if (!lowPower || other.lowPowerModeThroughout() != lowPower) return false;
  if (!header.ramGiB || !(*header.ramGiB > 0) || other.header.ramGiB != header.ramGiB) return false;
  // The rates only have to exist. They may differ, as they are not part of the conditions.
  if (!rate || !other.rate) return false;
  if (other.header.chip != header.chip || other.header.osVersion != header.osVersion) return false;
  const Row& o = other.completion;
  // Equality with this request's checked counts also vouches for the other's, which are not
  // checked on their own.
  return o.promptEvalCount == c.promptEvalCount && o.promptEvalCachedCount == c.promptEvalCachedCount &&
         o.evalCount == c.evalCount && o.stopReason == c.stopReason;
}

}  // namespace vorbel
