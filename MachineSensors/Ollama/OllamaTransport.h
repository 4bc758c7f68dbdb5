#pragma once
// What the speed test and the monitoring reads need of one local Ollama server: a GET, a POST
// and a streamed POST of one route each, every failure an OllamaServerError, a body only for
// status 200.
#include <optional>
#include <stop_token>
#include <string>

#include "MachineSensors/Ollama/OllamaRoute.h"
#include "MachineSensors/Ollama/OllamaServerError.h"
#include "Platform/Base/Channel.h"
#include "Platform/Base/Clock.h"
#include "Platform/Base/Expected.h"
#include "Platform/Base/Task.h"

namespace vorbel {

using OllamaReplyBody = Expected<std::string, OllamaServerError>;

// The lines of a streamed reply body as they arrive. Dropping the stream stops the exchange.
class OllamaLineStream {
 public:
  using Element = Expected<std::string, OllamaServerError>;

  OllamaLineStream(ChannelReceiver<Element> receiver, Task worker)
      : receiver_(std::move(receiver)), worker_(std::move(worker)) {}
  OllamaLineStream(OllamaLineStream&&) noexcept = default;
  OllamaLineStream& operator=(OllamaLineStream&&) noexcept = default;

  // The next non-empty line; nothing once the reply has ended completely; an error ends the
  // stream. `stop` gives `cancelled`.
  Expected<std::optional<std::string>, OllamaServerError> next(std::stop_token stop = {}) {
    auto element = receiver_.receive(stop);
    if (!element) {
      if (stop.stop_requested()) return unexpected(OllamaServerError::of(OllamaServerError::Kind::cancelled));
      return std::optional<std::string>();
    }
    if (!*element) return unexpected(std::move(*element).error());
    return std::optional<std::string>(std::move(**element));
  }

 private:
  ChannelReceiver<Element> receiver_;
  Task worker_;  // destroyed first: cancelled, then joined
};

class OllamaTransport {
 public:
  virtual ~OllamaTransport() = default;
  virtual OllamaReplyBody get(OllamaRoute route, Duration timeout, std::stop_token stop = {}) const = 0;
  virtual OllamaReplyBody post(OllamaRoute route, const std::string& body, Duration timeout,
                               std::stop_token stop = {}) const = 0;
  virtual OllamaLineStream stream(OllamaRoute route, std::string body, Duration timeout) const = 0;
};

}  // namespace vorbel
