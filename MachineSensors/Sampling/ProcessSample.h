#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace vorbel {

// One process of one read and, after grouping, one app.
struct ProcessSample {
  std::int32_t pid = 0;  // for an app: its representative process
  std::uint32_t uid = 0;  // the effective uid
  std::string name;
  std::optional<std::string> bundleID;  // the app's desktop entry id
  double cpuPercent = 0;  // percent of one core
  std::uint64_t memoryBytes = 0;
  double diskReadBytesPerSecond = 0;
  double diskWriteBytesPerSecond = 0;
  double gpuShare = 0;
  bool isAppMain = false;
  std::optional<std::string> executablePath;
  bool isToolRoot = false;
  bool isTerminal = false;
  std::int32_t parent = 0;
  std::uint64_t startTime = 0;  // clock ticks since boot
  std::int64_t processCount = 1;
  // Linux: the systemd unit of the process's cgroup, and whether the process is part of the
  // desktop session itself (session manager, systemd --user, desktop shell). Either makes a
  // parent unusable for grouping, so apps are not folded into the session.
  std::optional<std::string> scope;
  bool isSessionRoot = false;

  bool operator==(const ProcessSample&) const = default;
};

}  // namespace vorbel
