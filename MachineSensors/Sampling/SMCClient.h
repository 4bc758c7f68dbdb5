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

 private:
  Open open_;
  std::unique_ptr<SMCKeyTable> connection_;
};

}  // namespace vorbel
