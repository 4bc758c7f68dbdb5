/*
 * Collects the facts about this build and machine and hands them to the desktop as a mail, a text
 * to copy or clipboard content. The mail and the diagnostics text both start from feedbackFacts(),
 * so they report the same facts. Opening a mail or a web page falls back to copyable text when the
 * desktop reports failure.
 */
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
  // Two cases end here: no link could be formed, or the mail app took it. Only a refused link goes
  // on to the text below.
  if (!url || desktop.openMailLink(*url)) return;
  desktop.showCopyableText(std::string(subject),
                           "No mail program was found. Please send the diagnostics below to " +
                               std::string(supportAddress) + ".",
                           "To: " + std::string(supportAddress) + "\n\n" + diagnosticsText(board, root));
}

void openWebLinkOrShow(const std::string& url, DesktopServices& desktop) {
  if (desktop.openWebLink(url)) return;
  desktop.showCopyableText("Open in a Browser", "No web browser was found. Open this address in one:", url);
}

std::string diagnosticsText(const MachineBoard& board, const std::filesystem::path& root) {
  const MachineEntry* thisMachine = board.entry(MachineID::thisMac());
  // Points into the board's entry without copying, so it holds only while the board is unchanged;
  // null stands for no entry or no snapshot yet.
  const MetricsSnapshot* snapshot = thisMachine && thisMachine->snapshot ? &*thisMachine->snapshot : nullptr;
  return Diagnostics::text(feedbackFacts(board, root), snapshot);
}

void copyDiagnostics(const MachineBoard& board, DesktopServices& desktop, const std::filesystem::path& root) {
  desktop.copyText(diagnosticsText(board, root));
}

}  // namespace vorbel
