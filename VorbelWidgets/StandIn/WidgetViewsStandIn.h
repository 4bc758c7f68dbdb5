/*
 * Reduces a widget's style, content and timeline to small comparable values. A style is only a
 * name, content pairs it with a time and whether a snapshot file was there, and a plan builds one
 * such content and sets when to refresh.
 */
#pragma once
// SEAM: stands in for the widget views (style, content, timeline plan, layout) until they land
// in MonitorUI; replaced by them, then removed.
#include "ZidedezUzar/Board/MachineInfo.h"
#include "ZidedezUzar/WidgetFeed/SharedSnapshotFile.h"

#include <optional>
#include <string>
#include <vector>

namespace vorbel {

// Two styles are equal when their names are, so anything that must tell styles apart has to show
// in the name.
struct WidgetStyle {
  enum class Size { small, medium };
  std::string name;
  static WidgetStyle small() { return {"small"}; }
  static WidgetStyle medium() { return {"medium"}; }
  static WidgetStyle large() { return {"large"}; }
  static WidgetStyle rings() { return {"rings"}; }
  // The machine does not affect the name: the same stat gives the same style on each one.
  static WidgetStyle stat(WidgetStat stat, const MachineInfo&) { return {"stat-" + std::string(rawValue(stat))}; }
  static WidgetStyle cores(const MachineInfo&) { return {"cores"}; }
  static WidgetStyle power(const MachineInfo&) { return {"power"}; }
  static WidgetStyle memory(Size size, const MachineInfo&) { return {size == Size::small ? "memory-small" : "memory-medium"}; }
  static WidgetStyle heat(Size size, const MachineInfo&) { return {size == Size::small ? "heat-small" : "heat-medium"}; }
  bool operator==(const WidgetStyle&) const = default;
};

// Keeps that a file was present, not what it held: two different files give equal contents at the
// same time and style.
struct WidgetContent {
  WidgetStyle style;
  bool hasFile = false;
  WallTime now;
  WidgetContent(const std::optional<SharedSnapshotFile>& file, WidgetStyle style, WallTime now)
      : style(std::move(style)), hasFile(file.has_value()), now(now) {}
  bool operator==(const WidgetContent&) const = default;
};

struct WidgetTimelinePlan {
  struct Entry {
    WallTime date;
    WidgetContent content;
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> entries;
  WallTime refreshAt;
  // One entry dated now, refreshed a minute on: a plan made at 10:00:00 asks again at 10:01:00.
  WidgetTimelinePlan(const std::optional<SharedSnapshotFile>& file, const WidgetStyle& style, WallTime now)
      : entries{{now, WidgetContent(file, style, now)}}, refreshAt(now + std::chrono::seconds(60)) {}
};

}  // namespace vorbel
