#pragma once
// One running copy per user: the first launch listens on a local socket in the user's runtime
// folder; a later launch finds it there, asks it to "reopen" and is told to end. A stale socket
// left by a crash is replaced. Claiming is serialised by a lock file beside the socket. Both
// ends check the other's credentials: only a copy of this user is asked or heard. A connection
// that has not sent its line within `requestWait` is dropped, and at most `maxWaiting` wait at
// once (a new one pushes out the one that has waited longest), so idle connections cannot pile
// up descriptors.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorbel {

class SingleInstance {
 public:
  enum class Role {
    primary,      // this copy runs; `onReopen` is called for each later launch
    secondary,    // another copy runs and was asked to reopen: this one should end
    unavailable,  // no safe folder or socket: this copy runs on its own
  };

  static constexpr std::chrono::milliseconds requestWait{3000};
  static constexpr std::size_t maxWaiting = 16;
  // Calls `work` once `delay` has passed, on the main thread's event loop.
  using Later = std::function<void(std::chrono::milliseconds delay, std::function<void()> work)>;

  // `folder` must be private to the user; `onReopen` runs on the main thread's event loop.
  // `later` times the wait for a connection's line; by default a Qt timer.
  SingleInstance(const std::filesystem::path& folder, const std::string& name,
                 std::function<void()> onReopen, Later later = {});
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  Role role() const { return role_; }

  // $XDG_RUNTIME_DIR when it is this user's folder with mode 0700, else a folder of our own
  // under the temporary folder, made 0700; none when that exists but belongs to someone else
  // or is open to others.
  static std::optional<std::filesystem::path> defaultFolder();

 private:
  struct Server;
  Role role_ = Role::unavailable;
  std::unique_ptr<Server> server_;
};

}  // namespace vorbel
