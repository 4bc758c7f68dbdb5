#pragma once
// Delivers machine snapshots to a handler while started; stop returns once no more handler
// calls can happen.
#include <functional>
#include <memory>
#include <mutex>

#include "Platform/Base/Task.h"
#include "ZidedezUzar/Board/MachineSource.h"

namespace vorbel {

class MachineSampler {
 public:
  using Handler = std::function<void(const MetricsSnapshot&)>;
  virtual ~MachineSampler() = default;
  virtual void start(Handler handler) = 0;
  virtual void stop() = 0;
};

// Reads a data source's update stream on a task of its own and hands on every snapshot.
class SourceSampler final : public MachineSampler {
 public:
  explicit SourceSampler(std::shared_ptr<MachineSource> source) : source_(std::move(source)) {}
  ~SourceSampler() override { stop(); }

  void start(Handler handler) override;
  // Cancelling ends the wait for the next update at once; a second stop does nothing.
  void stop() override;

 private:
  std::shared_ptr<MachineSource> source_;
  std::mutex mutex_;  // guards task_ only
  Task task_;
};

}  // namespace vorbel
