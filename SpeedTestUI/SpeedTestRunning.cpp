/*
 * Folds the events of a running test into the state its window shows. Each event sets the current
 * step, and each run event also adds a finished line. Quick runs move the bar by runs ended,
 * sustained runs by seconds elapsed, so events must arrive in the order they happened.
 */
#include "SpeedTestUI/SpeedTestRunning.h"

#include <algorithm>

#include "SpeedTestUI/SpeedTestWords.h"

namespace vorbel {
namespace {

constexpr std::size_t kShownSustainedRuns = 6;
constexpr double kSustainedSeconds = static_cast<double>(SpeedTestSpec::sustainedSeconds);

}  // namespace

// A due spare lengthens the plan: after one invalid run of 3, the bar stands at 1/4, not 1/3. An
// empty plan gives 0 instead of dividing by zero.
void SpeedTestRunning::applyCommonFraction() {
  const int planned = totalRuns + (spareNeeded ? 1 : 0);
  fraction = planned <= 0 ? 0 : std::min(static_cast<double>(endedRuns) / planned, 1.0);
}

void SpeedTestRunning::apply(const SpeedTestProgress& event) {
  using Kind = SpeedTestProgress::Kind;
  using StepKind = Step::Kind;
  switch (event.kind) {
    case Kind::unloading:
      step = {StepKind::unloading};
      applyCommonFraction();
      break;
    case Kind::warmingUp:
      step = {StepKind::warmingUp};
      // In sustained mode the bar follows time, so the run counts must not touch it.
      if (mode == SpeedTestMode::quick) applyCommonFraction();
      break;
    case Kind::measuredRun:
      totalRuns = event.count;
      endedRuns = event.number;
      // Stays set once any run is invalid; it must be updated before the step and fraction below
      // read it.
      if (!event.run->isValid) spareNeeded = true;
      finishedRuns.push_back(SpeedTestWords::runLine(*event.run, event.number, false, event.count, false));
      if (event.number < event.count) {
        step = {StepKind::measuring, event.number + 1, event.count};
      } else {
        step = {spareNeeded ? StepKind::spare : StepKind::checking};
      }
      applyCommonFraction();
      break;
    case Kind::spareRun:
      endedRuns += 1;
      finishedRuns.push_back(SpeedTestWords::runLine(*event.run, 0, true, totalRuns, false));
      step = {StepKind::checking};
      applyCommonFraction();
      break;
    case Kind::sustainedRun:
      finishedRuns.push_back(SpeedTestWords::runLine(*event.run, event.number, false, 0, true));
      if (event.elapsedSeconds < kSustainedSeconds) {
        step = {StepKind::sustained, event.number + 1, 0, event.elapsedSeconds};
      } else {
        step = {StepKind::checking};
      }
      fraction = std::min(event.elapsedSeconds / kSustainedSeconds, 1.0);
      break;
  }
}

std::vector<std::string> SpeedTestRunning::shownRuns() const {
  // The size test also keeps end() - 6 inside the vector.
  if (mode == SpeedTestMode::quick || finishedRuns.size() <= kShownSustainedRuns) return finishedRuns;
  return {finishedRuns.end() - kShownSustainedRuns, finishedRuns.end()};
}

std::string SpeedTestRunning::stepText() const { return SpeedTestWords::stepText(step, model); }

}  // namespace vorbel
