/*
 * Asks the kernel's socket diagnostics over netlink and turns the binary replies into TcpSocket
 * records. `readTcpSockets` dumps whole families through `askFamily`, while
 * `readLoopbackConnection` looks up single sockets through `askOne`; both send with `sendRequest`
 * and decode with `parseSocketDiagReply`. Each read opens its own netlink socket and takes in the
 * IPv4 answer before it asks for IPv6, so replies do not mix. `socketInodes` is separate: it reads
 * a process's descriptor links for the inode numbers that `TcpSocket::inode` can be matched with.
 */
#include "MachineSensors/LocalServers/Linux/SocketDiag.h"

#include <dirent.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "Platform/Base/FileDescriptor.h"

namespace vorbel {

namespace {

// No answer of the kernel is ever this long; a reply that would be is cut off.
constexpr std::size_t kMaxReplyBytes = 64 * 1024 * 1024;

// The words are already in network byte order, so they are copied as bytes. IPv4 uses only the
// first word and is brought into the 16-byte form by `mapped`.
std::array<std::uint8_t, 16> addressOf(const __be32 words[4], int family) {
  std::array<std::uint8_t, 16> address{};
  if (family == AF_INET) {
    std::array<std::uint8_t, 4> ipv4{};
    std::memcpy(ipv4.data(), &words[0], 4);
    return TcpSocket::mapped(ipv4);
  }
  std::memcpy(address.data(), words, 16);
  return address;
}

TcpSocket socketOf(const inet_diag_msg& message, std::string_view attributes) {
  TcpSocket socket;
  // A connection request still being set up is listed as TCP_SYN_RECV, or as the kernel's own
  // TCP_NEW_SYN_RECV (12), which the C headers do not name.
  constexpr int kNewSynReceived = 12;
  // The dumps ask for listening and established sockets only; a lookup by `askOne` can also meet a
  // socket in another state.
  socket.state = message.idiag_state == TCP_LISTEN        ? TcpSocket::State::listening
                 : message.idiag_state == TCP_ESTABLISHED ? TcpSocket::State::established
                 : message.idiag_state == TCP_SYN_RECV || message.idiag_state == kNewSynReceived
                     ? TcpSocket::State::handshaking
                     : TcpSocket::State::other;
  socket.ipv6Family = message.idiag_family == AF_INET6;
  socket.localAddress = addressOf(message.id.idiag_src, message.idiag_family);
  socket.remoteAddress = addressOf(message.id.idiag_dst, message.idiag_family);
  socket.localPort = ntohs(message.id.idiag_sport);
  socket.remotePort = ntohs(message.id.idiag_dport);
  socket.uid = message.idiag_uid;
  socket.inode = message.idiag_inode;
  // Attributes follow the message; only the IPv6-only flag is wanted.
  while (attributes.size() >= sizeof(rtattr)) {
    rtattr header{};
    // Copied out because the view promises no alignment for the struct.
    std::memcpy(&header, attributes.data(), sizeof header);
    // The length counts the header itself. A smaller value could keep the loop from advancing, and
    // a larger one would run past the view.
    if (header.rta_len < sizeof header || header.rta_len > attributes.size()) break;
    if (header.rta_type == INET_DIAG_SKV6ONLY && header.rta_len > RTA_LENGTH(0)) {
      socket.v6Only = attributes[RTA_LENGTH(0)] != 0;
    }
    // Attributes start on 4-byte boundaries: the one-byte flag has length 5 and takes 8 bytes. The
    // last one may lack its padding, hence the check before `remove_prefix`.
    const std::size_t step = RTA_ALIGN(header.rta_len);
    if (step >= attributes.size()) break;
    attributes.remove_prefix(step);
  }
  return socket;
}

// Sends one request for TCP sockets of `family`: every socket in `states` (a dump), or the one
// whose addresses and ports `id` gives.
bool sendRequest(int fd, std::uint8_t family, std::uint32_t states, const inet_diag_sockid* id) {
  // The request follows the header directly in memory, as netlink expects, so one send carries
  // both.
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } message{};
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  // With the dump flag the kernel lists every matching socket over several messages; without it,
  // it answers about the one socket in `id`.
  message.header.nlmsg_flags = NLM_F_REQUEST | (id ? 0 : NLM_F_DUMP);
  message.request.sdiag_family = family;
  message.request.sdiag_protocol = IPPROTO_TCP;
  message.request.idiag_states = states;
  if (id) message.request.id = *id;
  sockaddr_nl kernel{};
  // The port id stays zero, which addresses the kernel.
  kernel.nl_family = AF_NETLINK;
  return ::sendto(fd, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) ==
         static_cast<ssize_t>(sizeof message);
}

bool askFamily(int fd, std::uint8_t family, std::uint32_t states, std::vector<TcpSocket>& sockets) {
  if (!sendRequest(fd, family, states, nullptr)) return false;
  // Left unfilled: only what the kernel wrote is read, and a poll asks twice every few seconds.
  constexpr std::size_t kBufferBytes = 65536;
  const auto buffer = std::make_unique_for_overwrite<char[]>(kBufferBytes);
  std::size_t total = 0;
  while (true) {
    // Each `recv` returns one datagram of whole messages, so nothing carries over between rounds.
    // A dump can span many datagrams; the loop goes on until the parser reports `done`, and a
    // timeout counts as failure.
    const ssize_t got = ::recv(fd, buffer.get(), kBufferBytes, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    total += static_cast<std::size_t>(got);
    if (total > kMaxReplyBytes) return false;
    bool done = false;
    const auto found = parseSocketDiagReply(std::string_view(buffer.get(), static_cast<std::size_t>(got)), done);
    sockets.insert(sockets.end(), found.begin(), found.end());
    if (done) return true;
  }
}

// The kernel's answer to a question about one socket: the socket, or an error message whose
// "no such socket" means there is none.
bool askOne(int fd, std::uint8_t family, const inet_diag_sockid& id, std::vector<TcpSocket>& sockets) {
  if (!sendRequest(fd, family, ~0u, &id)) return false;
  std::array<char, 8192> buffer;
  ssize_t got = 0;
  do {
    got = ::recv(fd, buffer.data(), buffer.size(), 0);
  } while (got < 0 && errno == EINTR);
  if (got < static_cast<ssize_t>(sizeof(nlmsghdr))) return false;
  nlmsghdr header{};
  std::memcpy(&header, buffer.data(), sizeof header);
  if (header.nlmsg_type == NLMSG_ERROR) {
    nlmsgerr error{};
    // The error message needs its 16-byte header and the whole nlmsgerr behind it before it can be
    // copied.
    if (static_cast<std::size_t>(got) < NLMSG_HDRLEN + sizeof error) return false;
    std::memcpy(&error, buffer.data() + NLMSG_HDRLEN, sizeof error);
    // The kernel reports errors as negative errno values. No such socket is a valid answer that
    // adds nothing; another error returns false, and the caller gives up the lookup.
    return error.error == -ENOENT;
  }
  bool done = false;
  const auto found = parseSocketDiagReply(std::string_view(buffer.data(), static_cast<std::size_t>(got)), done);
  sockets.insert(sockets.end(), found.begin(), found.end());
  return true;
}

inet_diag_sockid loopbackConnection(std::uint8_t family, std::uint16_t port, std::uint16_t peerPort) {
  inet_diag_sockid id{};
  id.idiag_sport = htons(port);
  id.idiag_dport = htons(peerPort);
  // IPv4 fills the first word; for ::1 the first three words stay zero and the last holds 1.
  const std::size_t last = family == AF_INET ? 0 : 3;
  id.idiag_src[last] = id.idiag_dst[last] = htonl(family == AF_INET ? INADDR_LOOPBACK : 1);
  // Tells the kernel not to compare cookies; zeros would be checked against the socket's real
  // cookie.
  id.idiag_cookie[0] = id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  return id;
}

FileDescriptor openSocketDiag() {
  FileDescriptor fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
  if (!fd) return fd;
  // One second per receive: a kernel that stays silent makes `recv` fail, so both ask functions
  // return false instead of hanging.
  timeval limit{1, 0};
  ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  return fd;
}

}  // namespace

std::vector<TcpSocket> parseSocketDiagReply(std::string_view reply, bool& done) {
  std::vector<TcpSocket> sockets;
  // Stays false when the buffer ends without an end marker, which tells `askFamily` to receive
  // more.
  done = false;
  while (reply.size() >= sizeof(nlmsghdr)) {
    nlmsghdr header{};
    std::memcpy(&header, reply.data(), sizeof header);
    if (header.nlmsg_len < sizeof header || header.nlmsg_len > reply.size()) {
      done = true;  // malformed: nothing after it can be trusted
      break;
    }
    if (header.nlmsg_type == NLMSG_DONE || header.nlmsg_type == NLMSG_ERROR) {
      done = true;
      break;
    }
    // For a message of 96 bytes the body is 80: 72 for inet_diag_msg and 8 for attributes, room
    // for one padded IPv6-only flag.
    const std::string_view body = reply.substr(NLMSG_HDRLEN, header.nlmsg_len - std::min<std::size_t>(header.nlmsg_len, NLMSG_HDRLEN));
    if (header.nlmsg_type == SOCK_DIAG_BY_FAMILY && body.size() >= sizeof(inet_diag_msg)) {
      inet_diag_msg message{};
      std::memcpy(&message, body.data(), sizeof message);
      if (message.idiag_family == AF_INET || message.idiag_family == AF_INET6) {
        // Falls back to the body's end, giving an empty view, because substr throws when it starts
        // beyond the end.
        sockets.push_back(socketOf(message, body.substr(NLMSG_ALIGN(sizeof message) <= body.size()
                                                            ? NLMSG_ALIGN(sizeof message)
                                                            : body.size())));
      }
    }
    const std::size_t step = NLMSG_ALIGN(header.nlmsg_len);
    if (step >= reply.size()) break;
    reply.remove_prefix(step);
  }
  return sockets;
}

std::optional<std::vector<TcpSocket>> readTcpSockets(TcpStates wanted) {
  // One bit per state number: 1 << 10 for listening and 1 << 1 for established, together 0x402.
  const std::uint32_t states =
      wanted == TcpStates::listening ? 1u << TCP_LISTEN : (1u << TCP_LISTEN) | (1u << TCP_ESTABLISHED);
  const FileDescriptor fd = openSocketDiag();
  if (!fd) return std::nullopt;
  std::vector<TcpSocket> sockets;
  // Both families must answer. A partial list is discarded, so nullopt leaves the caller free to
  // use another source instead of missing half the sockets.
  if (!askFamily(fd.get(), AF_INET, states, sockets) || !askFamily(fd.get(), AF_INET6, states, sockets)) {
    return std::nullopt;
  }
  return sockets;
}

std::optional<std::vector<TcpSocket>> readLoopbackConnection(std::uint16_t port, std::uint16_t peerPort) {
  const FileDescriptor fd = openSocketDiag();
  if (!fd) return std::nullopt;
  std::vector<TcpSocket> sockets;
  for (const std::uint8_t family : {std::uint8_t{AF_INET}, std::uint8_t{AF_INET6}}) {
    if (!askOne(fd.get(), family, loopbackConnection(family, port, peerPort), sockets)) return std::nullopt;
  }
  return sockets;
}

std::optional<std::set<std::uint64_t>> socketInodes(std::int32_t pid, const std::filesystem::path& root) {
  if (pid <= 0) return std::nullopt;
  const std::string folder = (root / "proc" / std::to_string(pid) / "fd").string();
  DIR* directory = ::opendir(folder.c_str());
  if (!directory) return std::nullopt;
  std::set<std::uint64_t> inodes;
  char target[64];
  while (const dirent* entry = ::readdir(directory)) {
    if (entry->d_name[0] == '.') continue;
    // A descriptor can close between the listing and this call; that entry alone is skipped. The
    // link text comes without a terminating zero, so only `length` bounds it.
    const ssize_t length = ::readlinkat(::dirfd(directory), entry->d_name, target, sizeof target - 1);
    if (length <= 0) continue;
    const std::string_view link(target, static_cast<std::size_t>(length));
    if (!link.starts_with("socket:[") || !link.ends_with(']')) continue;
    std::uint64_t inode = 0;
    // The fixed text takes 9 characters, so "socket:[12345]", 14 long, leaves 5 digits. At most 19
    // digits are accepted, which always fit in 64 bits; a longer number may wrap in the loop but
    // is not inserted.
    bool digits = link.size() > 9 && link.size() <= 9 + 19;
    for (char c : link.substr(8, link.size() - 9)) {
      if (c < '0' || c > '9') digits = false;
      inode = inode * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (digits) inodes.insert(inode);
  }
  ::closedir(directory);
  return inodes;
}

}  // namespace vorbel
