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

enum class PinOutcome { pinned, notPinned, stopped, timedOut, connectionLost };

// The two questions a pin asks about the server end of the connection from a peer port.
struct PinChecks {
  // The expected process holds it.
  std::function<bool(std::uint16_t peerPort)> owns;
  // Nobody holds it yet: it still waits in a listener's queue for its server to accept it.
  std::function<bool(std::uint16_t peerPort)> awaitsAccept;
};

// Waits until the expected process owns the server end of the connection `fd` from `peerPort`.
// A connection that sits in the listener's queue belongs to nobody yet, and a busy server may
// take its time to accept it: that wait lasts until `deadline` on `clock` (`timedOut`), or until
// the connection ends (`connectionLost`). Once someone has accepted it, the expected process must
// be seen owning it within 200 checks, 5 ms apart, and before `deadline` (`notPinned`): the
// kernel lists the accepted socket a moment before the descriptor that holds it, and a server
// thread held off a busy processor makes that moment long. `stopped` is asked before each check, so
// a caller's stop ends the wait within one pause.
PinOutcome awaitPin(const PinChecks& checks, int fd, std::uint16_t peerPort, const Clock& clock, Instant deadline,
                    const std::function<bool()>& stopped);

}  // namespace vorbel
