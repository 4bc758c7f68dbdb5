#pragma once
// The recorded-request review, shown in the detail window: the request being inspected with steppers through the requests
// and through its machine samples, its decode speed against the warm range, its timings and
// one machine sample in words, the two review charts and the warm baseline explained. It keeps
// only the inspected sample index (written through to `keptSample` when given, where it starts
// when made again); every action goes through the shared review.
#include "MonitorModel/Review/RunReview.h"
#include "Platform/ViewKit/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorbel {

// Three fraction digits; a dash when absent.
std::string decodeRateText(std::optional<double> tokensPerSecond);
// Zero or one fraction digit.
std::string tenthsText(double value);
// MiB/s with two fraction digits; a dash without a unit when absent.
std::string swapWriteText(std::optional<double> bytesPerSecond);

// A stepper of "Request 2 of 5" with previous and next buttons. An index past the end reads as
// the last position and steps back from there.
struct ReviewCursor {
  std::string label;  // "Request" or "Sample"
  int index = 0;
  int count = 0;
  std::function<void(int)> write;

  std::string positionText() const;
  bool canGoBack() const { return index >= 1; }
  bool canGoForward() const { return index < count - 1; }
  int previous() const;
  int next() const { return index + 1; }
  View body() const;
};

struct RunReviewDetail {
  RunReview* review = nullptr;
  std::shared_ptr<int> keptSample;  // outlives the views of a closed window; may be absent

  // The texts of the column, for the selected request of `review`.
  static std::string headline(const RunReview& review);
  static std::string timings(const RecordedRequest& request);
  // The inspected sample in words; `sampleIndex` is clamped to the last sample.
  static std::string sampleLine(const RecordedComparison& comparison, const RecordedRequest& request, int sampleIndex);
  // The baseline block's lines.
  static std::vector<std::string> baselineLines(const RecordedComparison& comparison);

  View body(BodyContext& cx) const;
  bool operator==(const RunReviewDetail&) const = default;
};

}  // namespace vorbel
