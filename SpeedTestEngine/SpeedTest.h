#pragma once
// One timed generation test against a model of the user's local Ollama: checks that the model
// is a local, installed text model, empties Ollama of it, warms it up, times a fixed series of
// streamed generations while the machine is sampled, confirms the same model stayed loaded,
// and assembles the result. The run keeps no state between calls and starts no task of its
// own; stopping its token ends the request or stream under way at once.
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "MachineSensors/Ollama/OllamaTransport.h"
#include "Platform/Base/Expected.h"
#include "SpeedTestEngine/MachineSampler.h"
#include "SpeedTestEngine/SpeedTestClock.h"
#include "SpeedTestEngine/SpeedTestError.h"
#include "SpeedTestEngine/SpeedTestMachine.h"
#include "SpeedTestEngine/SpeedTestResult.h"

namespace vorbel {

class SpeedTest {
 public:
  struct Request {
    std::string model;  // exactly as chosen, with its tag
    std::string appVersion;
    SpeedTestMachine machine;
    SpeedTestSpec spec;
    SpeedTestMode mode = SpeedTestMode::quick;
    std::string tool;
  };

  // Waits; false when stopped first.
  using Sleep = std::function<bool(Duration, std::stop_token)>;
  using Progress = std::function<void(const SpeedTestProgress&)>;

  static constexpr Duration checkTimeout = std::chrono::seconds(10);
  static constexpr Duration unloadTimeout = std::chrono::seconds(30);
  static constexpr Duration generateTimeout = std::chrono::seconds(300);
  static constexpr Duration unloadPollWait = std::chrono::milliseconds(500);
  static constexpr int unloadPolls = 60;

  SpeedTest(const OllamaTransport& transport, MachineSampler& sampler, SpeedTestClock clock, Sleep sleep,
            std::function<WallTime()> now)
      : transport_(&transport), sampler_(&sampler), clock_(std::move(clock)), sleep_(std::move(sleep)),
        now_(std::move(now)) {}

  // Progress is called on the calling thread, never after the run has returned.
  Expected<SpeedTestResult, SpeedTestFailure> run(const Request& request, const Progress& progress,
                                                  std::stop_token stop = {}) const;

  // The installed models that run on this machine, in Ollama's order.
  static Expected<std::vector<std::string>, SpeedTestFailure> listModels(const OllamaTransport& transport,
                                                                        std::stop_token stop = {});

 private:
  const OllamaTransport* transport_;
  MachineSampler* sampler_;
  SpeedTestClock clock_;
  Sleep sleep_;
  std::function<WallTime()> now_;
};

}  // namespace vorbel
