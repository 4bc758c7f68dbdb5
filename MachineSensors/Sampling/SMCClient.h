#pragma once
// One controller connection kept open across ticks and shared by the temperature and fan
// readers; a connection whose transport failed is dropped after its use and a fresh one is
// opened on the next.
#include <functional>
#include <memory>

#include "MachineSensors/Sampling/SMCKeyReader.h"

namespace vorbel {

class SMCClient {
 public:
  using Open = std::function<std::unique_ptr<SMCKeyTable>()>;
  explicit SMCClient(Open open) : open_(std::move(open)) {}

  // Runs `work` on the connection (opening one when there is none) and gives its result;
  // gives `empty` when no connection can be opened.
  template <class Result, class Work>
  Result use(Result empty, Work&& work) {
    if (!connection_ && open_) connection_ = open_();
    if (!connection_) return empty;
    Result result = work(*connection_);
    if (connection_->transportFailed()) connection_.reset();
    return result;
  }

  bool isConnected() const { return connection_ != nullptr; }

  // `open`, tried again after a failure only at every `calls`-th attempt: a machine without the
  // controller would otherwise look for it at every read of every reader sharing the client.
  static Open retryingEvery(int calls, Open open) {
    return [open = std::move(open), calls, skipped = std::make_shared<int>(0)]() -> std::unique_ptr<SMCKeyTable> {
      if (*skipped > 0) {
        *skipped = (*skipped + 1) % calls;
        return nullptr;
      }
      auto table = open();
      if (!table) *skipped = 1 % calls;
      return table;
    };
  }

 private:
  Open open_;
  std::unique_ptr<SMCKeyTable> connection_;
};

}  // namespace vorbel
