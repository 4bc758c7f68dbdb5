#pragma once
// The tray page: the header above the scrolled content (a live preview of the strip, the
// icons-or-words choice) and the page, a stat list editor of the strip's stats with Reset and a
// one-step Undo. The documentation pictures also draw a mock notch beside the preview, with its
// warning; no Linux screen has one, so the live page leaves them out.
#include <chrono>
#include <functional>
#include <string_view>

#include "MonitorModel/AppSettings.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Board/MachineBoard.h"

namespace vorbel {

struct MenuBarHeader {
  // Wider than this at its normal size, the strip may hide behind the notch.
  static constexpr double notchWidth = 220;

  AppSettings* settings = nullptr;
  std::function<MachineBoard()> board;
  std::function<std::chrono::system_clock::time_point()> now;
  std::function<bool()> moves;
  std::string timeZoneId;
  std::string localeId = "en_US";  // the preview clock's
  // Whether the tray item's icon shows only the strip's first reading (a square tray): the
  // header then says so, as the labels choice and the rest of the strip show only in the tooltip.
  std::function<bool()> trayShowsOneReading;

  static constexpr std::string_view trayNote =
      "In this tray the icon shows the strip's first reading; its tooltip shows all of them.";
  bool showsNotch = false;         // the mock notch and its warning, for documentation pictures

  // Whether the strip is likely to be hidden: more than 8 stats, or wider than 220 points.
  static bool warnsOfNotch(const MenuBarLayout& layout, double stripWidth);

  View body(BodyContext& cx) const;
};

struct MenuBarPage {
  AppSettings* settings = nullptr;
  std::function<MachineBoard()> board;
  bool dragEnabled = true;

  View body(BodyContext& cx) const;
};

}  // namespace vorbel
