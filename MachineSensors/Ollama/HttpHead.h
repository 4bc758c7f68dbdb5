#pragma once
// The head of an HTTP/1.x reply read off a raw socket: its status and declared body length.
// Transfer codings (chunked or any other) are never read, so a head that names one fails.
#include <cstdint>
#include <optional>
#include <string_view>

namespace vorbel {

struct HttpHead {
  int status = 0;
  std::optional<std::uint64_t> contentLength;  // none: the body runs until the server closes

  // The bytes before the blank line that ends the head; none when they cannot be read.
  static std::optional<HttpHead> parse(std::string_view head);

  bool operator==(const HttpHead&) const = default;
};

}  // namespace vorbel
