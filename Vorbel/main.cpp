// The program entry: the command-line modes first, then the tray application.
#include "Vorbel/Startup/Application.h"
#include "Vorbel/Startup/LaunchModes.h"

int main(int argc, char** argv) {
  const vorbel::LaunchArguments arguments = vorbel::launchArguments(argc, argv);
  if (auto status = vorbel::runLaunchModes(vorbel::standardLaunchModes(), arguments)) return *status;
  // `arguments` were read before Qt took its own options out of argv: a restart gets them all.
  const vorbel::ApplicationEnd end = vorbel::runApplication(argc, argv);
  if (end.startAgain) vorbel::startAgainInPlace(arguments);
  return end.status;
}
