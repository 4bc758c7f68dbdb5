// The program entry: the command-line modes first, then the tray application.
#include "Vorbel/Startup/Application.h"
#include "Vorbel/Startup/LaunchModes.h"

int main(int argc, char** argv) {
  const vorbel::LaunchArguments arguments = vorbel::launchArguments(argc, argv);
  if (auto status = vorbel::runLaunchModes(vorbel::standardLaunchModes(), arguments)) return *status;
  return vorbel::runApplication(argc, argv);
}
