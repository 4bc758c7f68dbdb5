#pragma once
// The application life of the process: the Qt application, one running copy per user, the
// application delegate with everything it owns, and the event loop until the app quits.
#include "Vorbel/Startup/LaunchArguments.h"

namespace vorbel {

struct ApplicationEnd {
  int status = 0;
  // The user asked for a restart: the program is to run again once this run is torn down.
  bool startAgain = false;
};

ApplicationEnd runApplication(int& argc, char** argv);

// Replaces this process with a new run of the same program with `arguments` (the program path
// first). Only for the very end of the process: nothing of this run is torn down or saved
// after it. Returns only when that failed.
void startAgainInPlace(const LaunchArguments& arguments);

}  // namespace vorbel
