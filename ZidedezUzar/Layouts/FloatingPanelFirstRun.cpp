/*
 * Turns a snapshot into a first-run verdict by ordered tests, so statistics outweigh a reason for
 * absence if both are set.
 */
#include "ZidedezUzar/Layouts/FloatingPanelFirstRun.h"

#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel::FloatingPanelFirstRun {

Verdict verdict(const MetricsSnapshot* snapshot) {
  if (snapshot == nullptr) return Verdict::undecided;
  if (snapshot->ollama) return Verdict::localAI;
  if (!snapshot->ollamaAbsence) return Verdict::undecided;
  return Verdict::general;
}

}  // namespace vorbel::FloatingPanelFirstRun
