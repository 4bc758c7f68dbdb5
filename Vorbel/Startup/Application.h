#pragma once
// The application life of the process: the Qt application, one running copy per user, the
// application delegate with everything it owns, and the event loop until the app quits.
namespace vorbel {

// Answers the process's exit status.
int runApplication(int& argc, char** argv);

}  // namespace vorbel
