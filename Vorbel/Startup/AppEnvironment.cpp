/*
 * Binds the hooks of an AppEnvironment to the running process and this machine. Most are lambdas
 * that do their work only when the object graph calls them, while the locale ids and the app-group
 * store are settled during the call. The appearance, notifications, sleep watch, restart and
 * first-picture hooks stay at their defaults here, and runApplication sets them before it moves
 * the result into the AppDelegate.
 */
#include "Vorbel/Startup/AppEnvironment.h"

#include <QCoreApplication>

#include "MachineSensors/Ollama/Linux/OllamaAppLauncher.h"
#include "MachineSensors/Sampling/GPUWorkingSet.h"
#include "MachineSensors/Sampling/MacMachineSource.h"
#include "MachineSensors/Sampling/SleepAssertionReader.h"
#include "MachineSensors/Sampling/ThisMac.h"
#include "Platform/Base/LocaleInfo.h"
#include "Platform/Desktop/WidgetHost/WidgetReloadSignal.h"
#include "Vorbel/Services/AppGroup.h"

namespace vorbel {

AppEnvironment AppEnvironment::standard(LaunchArguments arguments, MainExecutor& main, DesktopServices& desktop,
                                        const Screens& screens) {
  // The executor, desktop and screens are held by reference, so they must outlive the environment
  // and its later owner.
  AppEnvironment environment{std::move(arguments), main, desktop, screens};
  // Asked anew at each call, unlike the two locale ids below, which keep their values from
  // startup.
  environment.timeZone = [] { return currentTimeZoneId(); };
  environment.timeLocaleId = currentTimeLocaleId();
  environment.measurementLocaleId = currentMeasurementLocaleId();
  environment.makeLiveSource = [](const SamplerDemand& demand) -> std::shared_ptr<MachineSource> {
    // The sampler shares the demand's boxes, so what the windows write there later reaches it
    // without rebuilding the source.
    return std::make_shared<MacMachineSource>(ThisMac::machineInfo(), std::chrono::seconds(1), false,
                                              demand.ollamaSwitch, demand.extraPorts, demand.topLists,
                                              demand.ioReport);
  };
  environment.readGPUWorkingSet = [] { return GPUWorkingSet::shared().refresh(GPUWorkingSet::live()); };
  // One reader is made here and shared by every copy of this function, so it persists between
  // readings.
  environment.readSleepHolds = [reader = std::make_shared<SleepAssertionReader>()] { return reader->read(); };
  environment.launchOllama = [] { return openOllamaApp(); };
  environment.quit = [] { QCoreApplication::exit(0); };  // quit() would stop at windows that only hide
  // The installed program is entitled to the container it shares with the widget host, and
  // makes it.
  environment.appGroup = appGroupStore(std::filesystem::read_symlink("/proc/self/exe").parent_path(), true);
  environment.reloadWidgets = [] { WidgetReloadSignal::send(); };
  return environment;
}

}  // namespace vorbel
