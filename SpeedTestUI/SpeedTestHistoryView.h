#pragma once
// The History tab: the kept results, one chosen result in full or two side by side, and
// deleting a result after the user confirms.
#include "Platform/ViewKit/View.h"
#include "SpeedTestUI/SpeedTestWindowModel.h"

namespace vorbel {

struct SpeedTestHistoryView {
  SpeedTestWindowModel* model = nullptr;
  double width = 828;
  bool forPicture = false;

  bool operator==(const SpeedTestHistoryView&) const = default;
  View body(BodyContext& cx) const;
};

// Two results in columns A and B.
struct SpeedTestCompareTable {
  SpeedTestResult first;
  SpeedTestResult second;

  bool operator==(const SpeedTestCompareTable&) const = default;
  View body(BodyContext& cx) const;
};

// A thin full-width line between parts.
View speedTestDivider(const EnvironmentValues& environment);
// A symbol and a wrapping text, read as one element.
View speedTestNotice(const std::string& symbol, const std::string& text, const EnvironmentValues& environment);

}  // namespace vorbel
