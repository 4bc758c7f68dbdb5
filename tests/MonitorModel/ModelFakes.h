#pragma once
// Fakes of the model's surroundings: a main executor the test drives and a source it feeds.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "MonitorFixtures.h"
#include "MonitorModel/AnalyticsClient.h"
#include "Platform/Base/Channel.h"
#include "Platform/Base/Json.h"
#include "Platform/Base/MainExecutor.h"
#include "ZidedezUzar/Board/MachineSource.h"

namespace vorbel::testing {

using namespace std::chrono_literals;

// Waits for work another thread posts, then runs everything posted; the count run.
inline std::size_t runPosted(ManualExecutor& executor) {
  EXPECT_TRUE(executor.waitForWork());
  return executor.runUntilIdle();
}

// A source whose stream the test feeds by hand.
class FakeSource final : public MachineSource {
 public:
  explicit FakeSource(MachineInfo info, std::optional<std::string> historyName = std::nullopt)
      : info_(std::move(info)), historyName_(std::move(historyName)) {}

  const MachineInfo& machine() const override { return info_; }
  std::string historyName() const override {
    return historyName_ ? *historyName_ : MachineSource::historyName();
  }
  MachineUpdateStream updates() override {
    auto channel = LatestChannel<MachineUpdate>::make();
    sender_.emplace(std::move(channel.sender));
    return MachineUpdateStream(std::move(channel.receiver), Task());
  }

  void send(MachineUpdate update) { sender_->send(std::move(update)); }
  void sendLive(double t) { send({info_.id, MachineStatus::live, snapshotAt(t, info_.id)}); }
  void finish() { sender_->finish(); }

 private:
  MachineInfo info_;
  std::optional<std::string> historyName_;
  std::optional<ChannelSender<MachineUpdate>> sender_;
};

// An analytics client that records what it is given.
class FakeAnalyticsClient final : public AnalyticsClient {
 public:
  void setUp() override {
    ++setUps;
    calls.push_back("setUp");
  }
  void optIn() override { calls.push_back("optIn"); }
  void optOut() override { calls.push_back("optOut"); }
  bool send(std::string_view event, const nlohmann::json& properties) override {
    if (!accepts) return false;
    events.emplace_back(event, properties);
    calls.emplace_back(event);
    return true;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> list;
    for (const auto& [name, properties] : events) list.push_back(name);
    return list;
  }

  int setUps = 0;
  bool accepts = true;
  std::vector<std::string> calls;  // setUp, optIn, optOut and the names of events taken, in order
  std::vector<std::pair<std::string, nlohmann::json>> events;
};

}  // namespace vorbel::testing
