#pragma once
// The timing of one alert on one machine: a condition must stand for a while before the alert
// fires, short dips may be forgiven while waiting, a fired alert stays active until its
// condition has been gone for a while, and it does not fire again within a quiet period.
// Instants are on the continuous clock, durations exact.
#include <optional>

#include "Platform/Base/Clock.h"

namespace vorbel {

struct EpisodeTiming {
  Duration hold{};          // how long the condition must stand
  Duration dipAllowance{};  // total absence forgiven while waiting
  Duration clearAfter{};    // how long the condition must stay away to end an active episode
  Duration quietPeriod{};   // least time between two alerts; zero for none

  bool operator==(const EpisodeTiming&) const = default;
};

struct Episode {
  // What a family judges from the snapshot at one evaluation.
  struct Facts {
    bool raised = false;   // the condition holds now
    bool held = false;     // keeps an active episode alive
    bool dropped = false;  // discards a pending wait at once

    // The usual case: held while raised, dropped while not.
    static Facts plain(bool raised) { return {raised, raised, !raised}; }
  };

  bool isActive = false;
  std::optional<Instant> raisedSince;
  std::optional<Instant> dipSince;
  Duration dipped{};
  std::optional<Instant> clearedSince;
  std::optional<Instant> lastFired;

  // One evaluation; true when the alert fires now.
  bool advance(Instant now, const EpisodeTiming& timing, Facts facts);
  // The active episode's step alone: ends it once its condition stayed away long enough.
  void advanceActive(Instant now, const EpisodeTiming& timing, bool held);
  // Back to waiting for nothing; `lastFired` stays, so a quiet period outlives a reset.
  void reset();
  // Active without a pending wait, as when a stronger alert of the same cause stands.
  void forceActive();

  bool operator==(const Episode&) const = default;
};

}  // namespace vorbel
