#pragma once
// A scripted Ollama transport, a hand-driven test clock and a sampler the test feeds, so a
// whole speed test runs at once and the same way every time.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MachineSensors/Ollama/OllamaTransport.h"
#include "Platform/Base/Json.h"
#include "SpeedTestEngine/MachineSampler.h"
#include "SpeedTestEngine/SpeedTest.h"
#include "../Support/OllamaLines.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel::testing {

// Nanoseconds that only move when the test (or the fake transport) moves them.
struct ManualClock {
  std::shared_ptr<std::uint64_t> ns = std::make_shared<std::uint64_t>(5'000'000'000u);
  SpeedTestClock clock() const {
    return {[ns = ns] { return *ns; }};
  }
  void advanceMs(std::uint64_t ms) const { *ns += ms * 1'000'000u; }
};

// A timed run from request to done with its decode speed, for summaries and charts.
inline SpeedTestRun timedRun(std::uint64_t requestMs, std::optional<std::uint64_t> doneMs,
                             std::optional<double> decodeTokensPerSecond, bool valid = true) {
  SpeedTestRun run;
  run.requestMs = requestMs;
  run.doneMs = doneMs;
  run.decodeTokensPerSecond = decodeTokensPerSecond;
  run.isValid = valid;
  return run;
}

class FakeSampler final : public MachineSampler {
 public:
  void start(Handler handler) override {
    ++starts;
    handler_ = std::move(handler);
  }
  void stop() override {
    ++stops;
    handler_ = nullptr;
  }
  // A snapshot now, as a running sampler would deliver it.
  void deliver(const MetricsSnapshot& snapshot) {
    if (handler_) handler_(snapshot);
  }
  int starts = 0;
  int stops = 0;

 private:
  Handler handler_;
};

class FakeTransport final : public OllamaTransport {
 public:
  struct Stream {
    std::vector<std::string> lines;
    std::optional<OllamaServerError> error;  // after the lines
    std::uint64_t costMs = 5000;             // time the generation takes on the test clock
  };

  explicit FakeTransport(ManualClock clock) : clock_(std::move(clock)) {}

  std::string version = R"({"version":"0.12.3"})";
  std::string tags = modelsBody({modelEntry(kModel)});
  std::string show = R"({"capabilities":["completion"],"details":{"quantization_level":"Q4_K_M"}})";
  // /api/ps replies in turn; the last one repeats.
  std::vector<std::string> running{modelsBody({}), modelsBody({modelEntry(kModel)})};
  std::map<OllamaRoute, OllamaServerError> failures;
  // The generations in turn; the last one repeats.
  std::vector<Stream> streams{{generation(256)}};
  std::function<void()> onStream;  // runs as each generation begins

  mutable std::vector<std::string> calls;  // "GET /api/ps", "POST /api/generate {...}", "STREAM ..."
  mutable std::vector<std::string> generateBodies;

  OllamaReplyBody get(OllamaRoute route, Duration, std::stop_token stop) const override {
    calls.push_back("GET " + std::string(rawValue(route)));
    if (stop.stop_requested()) return unexpected(OllamaServerError::of(OllamaServerError::Kind::cancelled));
    if (const auto failure = failures.find(route); failure != failures.end()) return unexpected(failure->second);
    switch (route) {
      case OllamaRoute::version: return version;
      case OllamaRoute::tags: return tags;
      case OllamaRoute::running: {
        const std::string& reply = running[std::min(runningReads_, running.size() - 1)];
        ++runningReads_;
        return reply;
      }
      default: return unexpected(OllamaServerError::status(404, std::nullopt));
    }
  }

  OllamaReplyBody post(OllamaRoute route, const std::string& body, Duration, std::stop_token) const override {
    calls.push_back("POST " + std::string(rawValue(route)) + " " + body);
    if (const auto failure = failures.find(route); failure != failures.end()) return unexpected(failure->second);
    return route == OllamaRoute::show ? show : std::string("{}");
  }

  OllamaLineStream stream(OllamaRoute route, std::string body, Duration) const override {
    calls.push_back("STREAM " + std::string(rawValue(route)));
    generateBodies.push_back(body);
    if (onStream) onStream();
    const Stream& script = streams[std::min(streamsOpened_, streams.size() - 1)];
    ++streamsOpened_;
    clock_.advanceMs(script.costMs);
    auto channel = UnboundedChannel<OllamaLineStream::Element>::make();
    for (const std::string& line : script.lines) channel.sender.send(line);
    if (script.error) channel.sender.send(unexpected(*script.error));
    if (!holdStreamsOpen) channel.sender.finish();
    heldSenders_.push_back(std::make_shared<ChannelSender<OllamaLineStream::Element>>(std::move(channel.sender)));
    return OllamaLineStream(std::move(channel.receiver), Task());
  }

  bool holdStreamsOpen = false;  // a stream that never ends by itself

  std::size_t count(std::string_view prefix) const {
    return static_cast<std::size_t>(
        std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.starts_with(prefix); }));
  }

 private:
  ManualClock clock_;
  mutable std::size_t runningReads_ = 0;
  mutable std::size_t streamsOpened_ = 0;
  mutable std::vector<std::shared_ptr<ChannelSender<OllamaLineStream::Element>>> heldSenders_;
};

inline SpeedTest::Request quickRequest(SpeedTestMode mode = SpeedTestMode::quick) {
  SpeedTestMachine machine{"M4 Pro", 48.0, std::nullopt, "Debian GNU/Linux 12", false};
  return {kModel, "1.0", machine, SpeedTestSpec::v1(), mode, std::string(SpeedTestTool::app)};
}

inline MetricsSnapshot snapshotWith(double gpuWatts, double gpuDieF) {
  MetricsSnapshot snapshot;
  snapshot.power = PowerStats{};
  snapshot.power->gpuWatts = gpuWatts;
  snapshot.temperatures = TemperatureStats{};
  snapshot.temperatures->gpuDieF = gpuDieF;
  return snapshot;
}

}  // namespace vorbel::testing
