/*
 * Adapts OllamaDetails to the interface the settings page reads, forwarding its requests and
 * copying its state into one reading. It holds only a reference, so the details must outlive it.
 */
#pragma once
// The Ollama details as the settings window's AI models page sees them.
#include "MachineSensors/Ollama/OllamaDetails.h"
#include "MonitorModel/Settings/OllamaDetailsSource.h"

namespace vorbel {

class SettingsOllamaDetails final : public OllamaDetailsSource {
 public:
  explicit SettingsOllamaDetails(OllamaDetails& details) : details_(details) {}

  // Builds a fresh copy from what the details hold now and asks for nothing; the installed models
  // and the port note are filled in only when present.
  OllamaDetailsReading reading() const override {
    OllamaDetailsReading reading;
    reading.version = details_.version();
    if (const auto& installed = details_.installed()) reading.installed = OllamaStats{*installed};
    reading.installedCaches = details_.installedCaches();
    reading.settings = details_.settings();
    const OllamaEndpoint& endpoint = details_.endpoint();
    reading.port = endpoint.port;
    if (const auto note = endpoint.ignoredNote()) reading.portNote = std::string(*note);
    return reading;
  }
  void askSettings() override { details_.askSettings(); }
  void askInstalled() override { details_.askInstalled(); }
  void setWantsInstalled(bool wanted) override { details_.wantsInstalled = wanted; }

 private:
  OllamaDetails& details_;
};

}  // namespace vorbel
