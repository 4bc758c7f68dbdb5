#pragma once
// The TCP sockets a process holds: the socket table (socket diagnostics, else the process's own
// /proc/PID/net tables) matched against the socket inodes behind its descriptors.
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "MachineSensors/LocalServers/Linux/SocketDiag.h"
#include "Platform/Base/Clock.h"

namespace vorbel {

// The machine's sockets in the given states: socket diagnostics, else the tables of the
// namespace that `pid` lives in; none when neither can be read.
std::optional<std::vector<TcpSocket>> readSocketTable(std::int32_t pid, TcpStates states);

// The process's sockets among `table`; none when its descriptors cannot be listed.
std::optional<std::vector<TcpSocket>> socketsOf(std::int32_t pid, const std::vector<TcpSocket>& table);

// The listening sockets of processes, looked up one process after another. One reading of the
// machine's listeners serves every lookup within `lifetime`, since a scan asks for many
// processes at once; listeners change far more slowly than that.
class ListenerTable {
 public:
  explicit ListenerTable(Duration lifetime = std::chrono::milliseconds(500),
                         const Clock& clock = SuspendingClock::shared())
      : lifetime_(lifetime), clock_(&clock) {}

  static ListenerTable& shared();

  std::vector<ListeningPort> listeners(std::int32_t pid);

 private:
  Duration lifetime_;
  const Clock* clock_;
  std::mutex mutex_;
  std::optional<std::pair<Instant, std::vector<TcpSocket>>> reading_;
};

}  // namespace vorbel
