/*
 * Steps an alert through waiting, active and cleared, one evaluation at a time. While waiting,
 * raisedSince marks the start and dipSince an open dip, whose length moves into dipped when the
 * condition returns. Firing clears the wait and hands over to advanceActive, which uses
 * clearedSince alone.
 */
#include "MonitorModel/Episode.h"

namespace vorbel {

void Episode::advanceActive(Instant now, const EpisodeTiming& timing, bool held) {
  if (held) {
    clearedSince.reset();
    return;
  }
  if (!clearedSince) clearedSince = now;
  if (now - *clearedSince >= timing.clearAfter) {
    isActive = false;
    clearedSince.reset();
  }
}

bool Episode::advance(Instant now, const EpisodeTiming& timing, Facts facts) {
  if (isActive) {
    advanceActive(now, timing, facts.held);
    return false;
  }
  if (facts.raised) {
    if (dipSince) {
      dipped += now - *dipSince;
      dipSince.reset();
      // Dips add up over one wait: with an allowance of 10 s, dips of 6 s and 5 s make 11 s, and
      // the wait restarts now.
      if (dipped > timing.dipAllowance) {
        raisedSince.reset();
        dipped = Duration::zero();
      }
    }
    if (!raisedSince) raisedSince = now;
    if (now - *raisedSince < timing.hold) return false;
    // Still quiet: the wait stands, and the alert fires once the quiet period is over.
    if (lastFired && now - *lastFired < timing.quietPeriod) return false;
    isActive = true;
    raisedSince.reset();
    dipSince.reset();
    dipped = Duration::zero();
    lastFired = now;
    return true;
  }
  if (!raisedSince) return false;
  if (!dipSince) dipSince = now;
  if (facts.dropped || dipped + (now - *dipSince) > timing.dipAllowance) {
    raisedSince.reset();
    dipSince.reset();
    dipped = Duration::zero();
  }
  return false;
}

void Episode::reset() {
  isActive = false;
  raisedSince.reset();
  dipSince.reset();
  dipped = Duration::zero();
  clearedSince.reset();
}

// Leaves lastFired alone, so forcing starts no quiet period.
void Episode::forceActive() {
  isActive = true;
  raisedSince.reset();
  dipSince.reset();
  dipped = Duration::zero();
}

}  // namespace vorbel
