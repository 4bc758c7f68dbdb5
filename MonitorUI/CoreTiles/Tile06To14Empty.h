#pragma once
// Why a core tile (mosaic, per-core bars, top apps) has nothing to draw, chosen by one rule from
// the machine's board entry, and the small note that says so.
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Board/MachineEntry.h"

#include <optional>
#include <string>

namespace vorbel {

struct Tile06To14Empty {
  enum class Kind { noData, offline, measuring };
  Kind kind = Kind::measuring;
  std::string text;  // what noData shows

  static Tile06To14Empty noData(std::string text) { return {Kind::noData, std::move(text)}; }
  static Tile06To14Empty offline() { return {Kind::offline, {}}; }
  static Tile06To14Empty measuring() { return {Kind::measuring, {}}; }

  std::string symbolName() const;
  std::string shownText() const;
  bool operator==(const Tile06To14Empty&) const = default;

  // The rule every using tile applies once it knows whether its source part (cores, apps) is
  // there and holds items: none while it has items; offline for an offline or not set up
  // machine; noData when the part is missing; measuring when it is there but empty.
  static std::optional<Tile06To14Empty> choose(bool isOffline, bool partPresent, bool hasItems, std::string noDataText);
};

struct Tile06To14EmptyNote {
  Tile06To14Empty empty;
  bool operator==(const Tile06To14EmptyNote&) const = default;
  View body(BodyContext& cx) const;
};

// Seconds since 1 January 2001, 00:00 UTC: the clock the tiles' five-second columns and hatch
// phases are aligned to.
double secondsSinceReferenceDate(WallTime time);

// The snapshot a core tile reads: the entry's while it is live, else none.
const MetricsSnapshot* liveSnapshotOf(const MachineEntry& entry);

}  // namespace vorbel
