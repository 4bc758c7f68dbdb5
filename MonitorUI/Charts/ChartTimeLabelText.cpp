/*
 * Builds the texts of a time axis, oldest first, from a length in minutes and a style that decides
 * which minutes between the two ends get a label.
 */
#include "MonitorUI/Charts/ChartTimeLabels.h"

namespace vorbel {

namespace ChartTimeLabelText {

std::string span(int minutes) {
  return minutes % 60 != 0 ? std::to_string(minutes) + " min" : std::to_string(minutes / 60) + " h";
}

const std::string& oneHour() {
  static const std::string text = span(60);
  return text;
}

std::vector<std::string> labels(int n, ChartTimeLabelStyle style) {
  if (n < 1) return {"Now"};
  std::vector<std::string> out{span(n) + " ago"};
  switch (style.kind) {
    case ChartTimeLabelStyle::Kind::everyMinute:
      for (int m = n - 1; m >= 1; --m) out.push_back(std::to_string(m));
      break;
    case ChartTimeLabelStyle::Kind::ends:
      break;
    case ChartTimeLabelStyle::Kind::halves:
      // An odd length has no whole middle minute and keeps only its ends; 60 gives "1 h ago", "30
      // min", "Now".
      if (n % 2 == 0) out.push_back(span(n / 2));
      break;
    case ChartTimeLabelStyle::Kind::every: {
      const int s = style.minutes;
      // The step must divide the length, or the labels would stand for uneven spans; 60 by 15 adds
      // 45, 30, 15. Testing s >= 1 first keeps a zero step out of the remainder.
      if (s >= 1 && s < n && n % s == 0) {
        for (int m = n - s; m > 0; m -= s) out.push_back(std::to_string(m));
      }
      break;
    }
  }
  out.push_back("Now");
  return out;
}

}  // namespace ChartTimeLabelText

}  // namespace vorbel
