#include "Vorbel/Menu/Feedback.h"

#include "ZidedezUzar/Snapshot/Diagnostics.h"
#include "ZidedezUzar/Snapshot/FeedbackLink.h"

namespace vorbel {

FeedbackFacts feedbackFacts(const MachineBoard& board, const std::filesystem::path& root) {
  const MachineEntry* thisMachine = board.entry(MachineID::thisMac());
  return FeedbackFacts::current(thisMachine ? thisMachine->info.chip.name : "unknown", root);
}

void openFeedbackMail(std::string_view subject, const MachineBoard& board, DesktopServices& desktop,
                      std::string_view supportAddress, const std::filesystem::path& root) {
  const std::optional<std::string> url = FeedbackLink::url(feedbackFacts(board, root), subject, supportAddress);
  if (url) desktop.openMailLink(*url);
}

void copyDiagnostics(const MachineBoard& board, DesktopServices& desktop, const std::filesystem::path& root) {
  const MachineEntry* thisMachine = board.entry(MachineID::thisMac());
  const MetricsSnapshot* snapshot = thisMachine && thisMachine->snapshot ? &*thisMachine->snapshot : nullptr;
  desktop.copyText(Diagnostics::text(feedbackFacts(board, root), snapshot));
}

}  // namespace vorbel
