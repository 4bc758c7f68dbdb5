#pragma once
// Fakes of the model's surroundings: a main executor the test drives and a source it feeds.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include "MonitorFixtures.h"
#include "Platform/Base/Channel.h"
#include "Platform/Base/MainExecutor.h"
#include "ZidedezUzar/Board/MachineSource.h"

namespace vorbel::testing {

using namespace std::chrono_literals;

// The manual executor, plus a wait for work that another thread is about to post.
class WaitingExecutor final : public MainExecutor {
 public:
  void post(std::function<void()> work) override {
    {
      std::lock_guard lock(mutex_);
      manual_.post(std::move(work));
    }
    posted_.notify_all();
  }
  // Waits (boundedly) until another thread has posted work.
  bool waitForWork() {
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, 10s, [&] { return manual_.pendingCount() > 0; });
  }
  // Waits for posted work, then runs everything posted; the count run.
  std::size_t runPosted() {
    EXPECT_TRUE(waitForWork());
    return manual_.runUntilIdle();
  }
  std::size_t runUntilIdle() { return manual_.runUntilIdle(); }

 private:
  ManualExecutor manual_;
  std::mutex mutex_;
  std::condition_variable_any posted_;
};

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

}  // namespace vorbel::testing
