#include "Vorbel/Startup/AppEnvironment.h"

#include <QCoreApplication>

#include "MachineSensors/Ollama/Linux/OllamaAppLauncher.h"
#include "MachineSensors/Sampling/GPUWorkingSet.h"
#include "MachineSensors/Sampling/MacMachineSource.h"
#include "MachineSensors/Sampling/SleepAssertionReader.h"
#include "MachineSensors/Sampling/ThisMac.h"
#include "Platform/Base/LocaleInfo.h"

namespace vorbel {

AppEnvironment AppEnvironment::standard(LaunchArguments arguments, MainExecutor& main, DesktopServices& desktop,
                                        const Screens& screens) {
  AppEnvironment environment{std::move(arguments), main, desktop, screens};
  environment.timeZone = [] { return currentTimeZoneId(); };
  environment.localeId = currentLocaleId();
  environment.makeLiveSource = [](const SamplerDemand& demand) -> std::shared_ptr<MachineSource> {
    return std::make_shared<MacMachineSource>(ThisMac::machineInfo(), std::chrono::seconds(1), false,
                                              demand.ollamaSwitch, demand.extraPorts, demand.topLists,
                                              demand.ioReport);
  };
  environment.readGPUWorkingSet = [] { return GPUWorkingSet::shared().refresh(GPUWorkingSet::live()); };
  environment.readSleepHolds = [reader = std::make_shared<SleepAssertionReader>()] { return reader->read(); };
  environment.launchOllama = [] { return openOllamaApp(); };
  environment.quit = [] { QCoreApplication::exit(0); };  // quit() would stop at windows that only hide
  return environment;
}

}  // namespace vorbel
