#pragma once
// Follows one recorder folder for the review: a worker thread opens the folder, asks it about
// once a second what the recorder appended, and hands each update to its owner on the main
// thread, waiting until the owner is done with it. Following that fails reports so once; a
// stopped session calls nothing more, except that an update already handed over still arrives
// (it owns the handler it calls), for the owner to recognise by its own stamp and ignore.
#include "Platform/Base/Clock.h"
#include "Platform/Base/MainExecutor.h"
#include "Platform/Base/WallClock.h"
#include "ZidedezUzar/LocalAI/RecorderFolder.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace vorbel {

class RecorderFollowSession {
 public:
  using OnUpdate = std::function<void(RecorderFolder::Update)>;
  using OnFailure = std::function<void()>;
  static constexpr Duration interval = std::chrono::seconds(1);
  static constexpr Duration tolerance = std::chrono::milliseconds(200);

  // Starts the worker at once. `continuous` spaces the passes, `wall` dates the reads.
  RecorderFollowSession(std::filesystem::path folder, const Clock& continuous, const WallClock& wall, MainExecutor& main,
                        OnUpdate onUpdate, OnFailure onFailure);
  ~RecorderFollowSession();  // stops
  RecorderFollowSession(const RecorderFollowSession&) = delete;
  RecorderFollowSession& operator=(const RecorderFollowSession&) = delete;

  void stop();
  bool isRunning() const { return worker_.has_value(); }

 private:
  std::optional<std::jthread> worker_;
};

}  // namespace vorbel
