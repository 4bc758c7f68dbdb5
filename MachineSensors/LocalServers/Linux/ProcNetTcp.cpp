/*
 * Turns the text of a process's net/tcp and net/tcp6 files into TcpSocket records.
 * `readProcNetTcp` reads both files and joins the results; `parseProcNetTcp` drops the heading and
 * hands each line to `parseLine`. That function takes the columns strictly from left to right,
 * since each `nextWord` call consumes one word of the line.
 */
#include "MachineSensors/LocalServers/Linux/ProcNetTcp.h"

#include <charconv>
#include <cstring>
#include <string>

#include "MachineSensors/Sampling/Linux/KernelText.h"
#include "Platform/Base/SafeFiles.h"

namespace vorbel {

namespace {

// A machine with this much TCP table text is far beyond anything a desktop holds.
constexpr std::size_t kMaxTableBytes = 32 << 20;
// Socket states as the table's hexadecimal state column gives them.
constexpr unsigned kListen = 0x0A;
constexpr unsigned kEstablished = 0x01;

// At most two digits per byte of T, and the whole text must be digits: as 16 bits, "1F90" gives
// 8080, "11F90" is too long, and "1F9x" fails because parsing stops before the end.
template <class T>
std::optional<T> hexNumber(std::string_view text) {
  if (text.empty() || text.size() > sizeof(T) * 2) return std::nullopt;
  T value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "0100007F:1F90": the address as the kernel prints it (32-bit words in this machine's byte
// order) and the port.
bool parseEndpoint(std::string_view text, bool ipv6, std::array<std::uint8_t, 16>& address, std::uint16_t& port) {
  const std::size_t colon = text.find(':');
  const std::size_t words = ipv6 ? 4 : 1;
  // The colon must stand right after 8 digits for IPv4 or 32 for IPv6. A missing colon fails here
  // too, so the substr calls below stay in range.
  if (colon != words * 8) return false;
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < words; ++i) {
    const auto word = hexNumber<std::uint32_t>(text.substr(i * 8, 8));
    if (!word) return false;
    // Copying the word's memory undoes the kernel's printing: on a little-endian machine
    // "0100007F" becomes the bytes 7F 00 00 01, which is 127.0.0.1. The port is printed as a plain
    // number and needs no swap.
    std::memcpy(bytes.data() + i * 4, &*word, 4);
  }
  const auto portNumber = hexNumber<std::uint16_t>(text.substr(colon + 1));
  if (!portNumber) return false;
  address = ipv6 ? bytes : TcpSocket::mapped({bytes[0], bytes[1], bytes[2], bytes[3]});
  port = *portNumber;
  return true;
}

std::optional<TcpSocket> parseLine(std::string_view line, bool ipv6, TcpStates states) {
  const std::string_view slot = KernelText::nextWord(line);
  if (slot.empty() || slot.back() != ':') return std::nullopt;
  TcpSocket socket;
  socket.ipv6Family = ipv6;
  if (!parseEndpoint(KernelText::nextWord(line), ipv6, socket.localAddress, socket.localPort) ||
      !parseEndpoint(KernelText::nextWord(line), ipv6, socket.remoteAddress, socket.remotePort)) {
    return std::nullopt;
  }
  const auto state = hexNumber<unsigned>(KernelText::nextWord(line));
  // Established sockets pass only when connections were asked for too; a socket in a state other
  // than these two is dropped in both modes.
  if (!state || (*state != kListen && (*state != kEstablished || states == TcpStates::listening))) return std::nullopt;
  socket.state = *state == kListen ? TcpSocket::State::listening : TcpSocket::State::established;
  // The kernel joins the two queue sizes with a colon, and likewise the timer pair, so three words
  // cover five numbers.
  for (int skipped = 0; skipped < 3; ++skipped) KernelText::nextWord(line);  // queues, timer, retransmits
  const auto uid = KernelText::unsignedNumber(KernelText::nextWord(line));
  KernelText::nextWord(line);  // timeout
  const auto inode = KernelText::unsignedNumber(KernelText::nextWord(line));
  if (!uid || *uid > UINT32_MAX || !inode) return std::nullopt;
  socket.uid = static_cast<std::uint32_t>(*uid);
  socket.inode = *inode;
  return socket;
}

}  // namespace

std::vector<TcpSocket> parseProcNetTcp(std::string_view table, bool ipv6, TcpStates states) {
  std::vector<TcpSocket> sockets;
  KernelText::nextLine(table);  // the heading
  while (!table.empty()) {
    if (auto socket = parseLine(KernelText::nextLine(table), ipv6, states)) sockets.push_back(*socket);
  }
  return sockets;
}

std::optional<std::vector<TcpSocket>> readProcNetTcp(std::int32_t pid, TcpStates states,
                                                     const std::filesystem::path& root) {
  if (pid <= 0) return std::nullopt;
  const std::filesystem::path folder = root / "proc" / std::to_string(pid) / "net";
  std::optional<std::vector<TcpSocket>> sockets;
  for (const bool ipv6 : {false, true}) {
    std::error_code error;
    const auto text = readSmallFile(folder / (ipv6 ? "tcp6" : "tcp"), kMaxTableBytes, SymlinkPolicy::follow, error);
    if (!text) continue;
    // Made at the first readable file, so one table is enough, and a readable table without
    // matching sockets gives an empty list instead of nullopt.
    if (!sockets) sockets.emplace();
    const auto found = parseProcNetTcp(*text, ipv6, states);
    sockets->insert(sockets->end(), found.begin(), found.end());
  }
  return sockets;
}

}  // namespace vorbel
