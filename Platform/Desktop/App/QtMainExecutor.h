#pragma once
// The main actor over the Qt event loop: work posted from any thread runs on the thread that
// made the executor (the GUI thread), in posting order.
#include "Platform/Base/MainExecutor.h"

#include <memory>

class QObject;

namespace vorbel {

class QtMainExecutor final : public MainExecutor {
 public:
  QtMainExecutor();  // on the main thread, once a Qt application exists
  ~QtMainExecutor() override;

  void post(std::function<void()> work) override;

 private:
  std::unique_ptr<QObject> context_;  // work posted after it is gone is dropped
};

}  // namespace vorbel
