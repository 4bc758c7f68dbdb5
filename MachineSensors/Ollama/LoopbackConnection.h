#pragma once
// The plain-socket steps the pinned loopback clients share: connect to 127.0.0.1 (or [::1]), wait
// until the expected process is seen owning the accepted end, send without SIGPIPE.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "MachineSensors/LocalServers/OllamaHost.h"
#include "Platform/Base/Clock.h"
#include "Platform/Base/FileDescriptor.h"

namespace vorbel {

// A socket connected to the loopback address `host` at `port` with the given send time-limit,
// and its own local port; none on any failure.
std::optional<std::pair<FileDescriptor, std::uint16_t>> connectLoopback(int port, Duration sendLimit,
                                                                        OllamaHost host = OllamaHost::ipv4);

// Sends every byte, going on after an interrupted send; false on any other failure.
bool sendAll(int fd, std::string_view bytes);

enum class PinOutcome { pinned, notPinned, stopped };

// Checks up to 5 times, 5 ms apart, that the expected process owns the server end of the
// connection from `peerPort` (the kernel may list the accepted socket a moment after connect
// returns). `stopped` is asked before each check.
PinOutcome awaitPin(const std::function<bool(std::uint16_t)>& owns, std::uint16_t peerPort,
                    const std::function<bool()>& stopped);

}  // namespace vorbel
