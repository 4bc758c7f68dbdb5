#pragma once
// Who is behind a loopback port: checks that a process is the user's own Ollama server (or one
// of its engines) listening there, and that it owns the server end of a given connection. The
// pinned Ollama connections ask before they connect and again after, before sending anything.
//
// On Linux, Ollama often runs as the system service of the account "ollama". Such a process
// counts as the user's Ollama when its executable passes the ownership check (owned by root or
// that account, not writable by group or others, in folders with the same property); its
// sockets are then those of its account, since its descriptors cannot be looked into.
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "MachineSensors/LocalServers/LoopbackSockets.h"
#include "MachineSensors/Ollama/LlamaServerProcess.h"
#include "MachineSensors/Sampling/RunnerProcessSystem.h"

namespace vorbel {

struct LoopbackIdentity {
  std::uint32_t currentUID = 0;
  // The standard filter's excluded accounts; none while they are unknown.
  std::optional<std::set<std::uint32_t>> excludedUIDs;
  // The system service's account, when it exists.
  std::optional<std::uint32_t> serviceUID;

  std::function<std::optional<ProcessOwner>(std::int32_t)> owners;
  std::function<std::optional<RunnerProcessInfo>(std::int32_t)> info;
  // The TCP sockets a process holds that a check of `port` looks at: its listening sockets when
  // `peerPort` is 0, else those that can be the server end of the connection from `peerPort`.
  std::function<std::vector<TcpSocket>(std::int32_t pid, int port, std::uint16_t peerPort)> sockets;
  // Whether a process's executable passes the ownership check.
  std::function<bool(std::int32_t)> executableTrusted;
  // The kernel's entries for the server end of the loopback connection from `peerPort` to
  // `port`, whoever holds it; none when the kernel cannot be asked.
  std::function<std::optional<std::vector<TcpSocket>>(int port, std::uint16_t peerPort)> serverEnds;

  static LoopbackIdentity live();

  // The process is the user's Ollama server with a socket on `port` that takes clients of the
  // loopback address `host`, listening on it or the wildcard address (no peer port, 0), or
  // accepting the caller's connection from `peerPort`.
  bool isUsersOllama(std::int32_t pid, int port, std::uint16_t peerPort,
                     OllamaHost host = OllamaHost::ipv4) const;
  // The loopback address on which the process, when it is the user's Ollama server, listens on
  // `port`: 127.0.0.1 whenever it takes IPv4 clients, else [::1] (an Ollama told to listen on
  // IPv6 alone); none when it is not the user's Ollama listening there.
  std::optional<OllamaHost> usersOllamaHost(std::int32_t pid, int port) const;
  // The process is an engine that the user's Ollama started, listening on its loopback port
  // (never on the wildcard address), or accepting the caller's connection from `peerPort`.
  bool isUsersEngine(const LlamaServerProcess& engine, std::uint16_t peerPort) const;

  // Whether nobody holds the server end of the connection from `peerPort` to `port` yet: the
  // kernel does not list it yet (the handshake is still finishing) or lists it open with no file
  // behind it (it waits in the listener's queue). False once a process accepted it, once it is
  // closing, and when the kernel cannot tell.
  bool awaitsAccept(int port, std::uint16_t peerPort) const;

  // The ports of a process's IPv4 listening sockets bound to loopback or any address.
  std::vector<int> enginePorts(std::int32_t pid) const;

 private:
  // The account a process runs under when it is one we trust: the user's own, or the service
  // account with a checked executable. Effective and real ids must agree.
  std::optional<std::uint32_t> trustedAccount(std::int32_t pid) const;
  bool userAllowed() const;
  // Every check of the user's Ollama server but the one of its sockets.
  bool isUsersOllamaProcess(std::int32_t pid, int port) const;
};

// The listening ports among a process's sockets, in order.
std::vector<ListeningPort> listeningPorts(const std::vector<TcpSocket>& sockets);

}  // namespace vorbel
