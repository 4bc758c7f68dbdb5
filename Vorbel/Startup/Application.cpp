#include "Vorbel/Startup/Application.h"

#include <QApplication>

#include "Platform/Base/Log.h"
#include "Platform/Desktop/App/DesktopPlatform.h"
#include "Platform/Desktop/App/QtMainExecutor.h"
#include "Platform/Desktop/App/SingleInstance.h"
#include "Platform/Desktop/App/TerminationSignals.h"
#include "ZidedezUzar/Snapshot/AppIdentity.h"

namespace vorbel {

int runApplication(int& argc, char** argv) {
  selectDesktopPlatform();
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vorbel");
  QApplication::setDesktopFileName(QString::fromUtf8(AppIdentity::bundleID.data(), AppIdentity::bundleID.size()));
  QApplication::setQuitOnLastWindowClosed(false);

  const Logger log("Application");
  std::optional<SingleInstance> instance;
  if (auto folder = SingleInstance::defaultFolder()) {
    instance.emplace(*folder, std::string(AppIdentity::bundleID), [] {});
    if (instance->role() == SingleInstance::Role::secondary) {
      log.info("another copy runs; asked it to reopen");
      return 0;
    }
  }
  QtMainExecutor main;
  TerminationSignals quitSignals([](int) { QApplication::quit(); });
  return app.exec();
}

}  // namespace vorbel
