#pragma once
// The dropdown set of the screenshot export: the dropdown collapsed, expanded, offline, with an
// update ready and with the floating panel open; machine cards in six heat and pressure states;
// and machine names of different lengths on the cards. Every scene builds its own made-up
// history (seed 7), so all of them show the same machine; nothing is sampled.
#include <optional>
#include <string>

#include "MonitorUI/CardModel/LastSeenFormat.h"
#include "Vorbel/Screenshots/DropdownSheets.h"
#include "Vorbel/Screenshots/ScreenshotEntry.h"

namespace vorbel::DropdownScreenshots {

// What sets one dropdown picture apart.
struct DropdownScene {
  bool offline = false;  // the history lacks its last 30 s and the machine is offline
  bool expanded = false;  // this Mac's card
  std::optional<std::string> readyUpdate;
  bool panelOpen = false;
};

// The scene's sheet over a history of its own.
DropdownSheet dropdownSheet(const DropdownScene& scene);

// The nine entries, in order, built once.
const ScreenshotEntries& entries();

// How the dropdown scenes write a last-seen time: the time alone, short, in en_US_POSIX and
// the made-up history's time zone, so it reads the same on every machine.
const LastSeenFormat& lastSeenFormat();

}  // namespace vorbel::DropdownScreenshots
