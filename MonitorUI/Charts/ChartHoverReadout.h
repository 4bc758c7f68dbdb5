#pragma once
// What the hover box of a chart shows for one sample: a time and one or more values.
#include "Platform/Base/WallTime.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorbel {

struct ChartHoverReadout {
  struct Moment {
    enum class Kind { second, minute, minuteOfDay, hour, span };
    Kind kind = Kind::second;
    WallTime date;
    double seconds = 0;  // the length of a span

    static Moment second(WallTime d) { return {Kind::second, d}; }
    static Moment minute(WallTime d) { return {Kind::minute, d}; }
    static Moment minuteOfDay(WallTime d) { return {Kind::minuteOfDay, d}; }
    static Moment hour(WallTime d) { return {Kind::hour, d}; }
    static Moment span(WallTime d, double seconds) { return {Kind::span, d, seconds}; }
    bool operator==(const Moment&) const = default;
  };
  struct Value {
    std::optional<std::string> label;
    std::string text;
    bool operator==(const Value&) const = default;
  };

  Moment moment;
  std::vector<Value> values;

  ChartHoverReadout(Moment moment, std::vector<Value> values) : moment(moment), values(std::move(values)) {}
  // One value without a label.
  ChartHoverReadout(Moment moment, std::string text) : moment(moment), values{{std::nullopt, std::move(text)}} {}

  // The time in the locale's forms, in the time zone given: a second with seconds, a minute as
  // a short time, a minute of the week with its weekday, an hour as a day and a time range, a
  // span as a time range.
  std::string timeText(std::string_view calendar, std::string_view locale, std::string_view timeZone) const;

  bool operator==(const ChartHoverReadout&) const = default;
};

}  // namespace vorbel
