#pragma once
// The feedback mail and the diagnostics copy, shared by the main menu, the dropdown and the
// settings window. Nothing is sent by the program: the mail opens in the user's mail app.
#include <filesystem>
#include <string>
#include <string_view>

#include "Platform/Desktop/Services/DesktopServices.h"
#include "ZidedezUzar/Board/MachineBoard.h"
#include "ZidedezUzar/Snapshot/FeedbackFacts.h"

namespace vorbel {

// The facts of this build, this system (os-release under `root`) and this machine's chip:
// "unknown" when the board has no entry for this machine.
FeedbackFacts feedbackFacts(const MachineBoard& board, const std::filesystem::path& root = "/");

// Opens a new message to `supportAddress` with the subject and the facts in the user's mail
// app. Without a mail app it shows the address and the diagnostics for the user to copy, and
// says that no mail program was found. A link that cannot be formed does nothing.
void openFeedbackMail(std::string_view subject, const MachineBoard& board, DesktopServices& desktop,
                      std::string_view supportAddress, const std::filesystem::path& root = "/");

// Opens a web page in the user's browser. Without one it shows the address for the user to
// copy, and says that no web browser was found.
void openWebLinkOrShow(const std::string& url, DesktopServices& desktop);

// The plain-text diagnostics of this machine: the facts, then which readings its last snapshot
// holds ("none yet" before the first one).
std::string diagnosticsText(const MachineBoard& board, const std::filesystem::path& root = "/");

// Puts the diagnostics on the clipboard.
void copyDiagnostics(const MachineBoard& board, DesktopServices& desktop,
                     const std::filesystem::path& root = "/");

}  // namespace vorbel
