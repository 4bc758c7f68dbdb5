#include "Platform/Desktop/App/SingleInstance.h"

#include "Platform/Base/FileDescriptor.h"
#include "Platform/Base/FileLock.h"
#include "Platform/Base/Log.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>

// Plain local sockets watched by the event loop: Qt's local socket classes live in its network
// library, which with the ten libraries it pulls in cost the start about a hundred page faults.
namespace vorbel {
namespace {

constexpr std::string_view reopenRequest = "reopen\n";
constexpr timeval connectWait{1, 0};
constexpr std::size_t requestLimit = 64;  // a peer that sends more than a request is dropped

const Logger& log() {
  static const Logger logger("app");
  return logger;
}

// Whether the process at the other end of a connected local socket runs as this user, by the
// credentials the kernel recorded for it.
bool peerIsThisUser(int fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == ::getuid();
}

// Ours: a folder of this user that no one else may enter.
bool isPrivateFolder(const std::filesystem::path& folder) {
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
         (info.st_mode & 077) == 0;
}

// The socket's address; none for a path longer than an address holds.
std::optional<sockaddr_un> socketAddress(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return std::nullopt;
  path.copy(address.sun_path, path.size());
  return address;
}

// True when another copy answered and took the request. A listener of another account is never
// told anything. Connecting and sending each wait at most `connectWait`: a copy that listens but
// is too busy to accept still completes the connection in the kernel, until its backlog is full.
bool askRunningCopy(const std::string& path) {
  const std::optional<sockaddr_un> address = socketAddress(path);
  const FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!address || !socket) return false;
  ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &connectWait, sizeof connectWait);
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) return false;
  if (!peerIsThisUser(socket.get())) {
    log().warning("Another account listens at {}; it is not asked", path);
    return false;
  }
  return ::send(socket.get(), reopenRequest.data(), reopenRequest.size(), MSG_NOSIGNAL) ==
         ssize_t(reopenRequest.size());
}

}  // namespace

// Hears later launches: each connection of this user may send one line, and waits for it at
// most `requestWait`, among at most `maxWaiting` others.
struct SingleInstance::Server {
  // A connection waiting for its line, watched while it lasts.
  struct Peer {
    Peer(FileDescriptor socket, QObject& owner)
        : fd(std::move(socket)), notifier(new QSocketNotifier(qintptr(fd.get()), QSocketNotifier::Read, &owner)) {}
    // Its notifier may be the one whose signal is being handled: it goes once that has returned,
    // or with its owner, the server, when no event loop runs any more.
    ~Peer() {
      notifier->setEnabled(false);
      notifier->deleteLater();
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    FileDescriptor fd;
    QSocketNotifier* notifier;
    std::string received;
  };

  QObject context;  // owns the peers' notifiers and ends the default timers with the server
  std::string path;
  FileDescriptor listening;
  std::unique_ptr<QSocketNotifier> accepting;
  std::function<void()> onReopen;
  Later later;
  std::deque<std::shared_ptr<Peer>> waiting;  // oldest first
  std::shared_ptr<int> alive = std::make_shared<int>(0);

  Server(std::function<void()> reopen, Later timer) : onReopen(std::move(reopen)), later(std::move(timer)) {
    if (!later) {
      later = [this](std::chrono::milliseconds delay, std::function<void()> work) {
        QTimer::singleShot(delay, &context, std::move(work));
      };
    }
  }
  ~Server() {
    // Only the listener's own file: a copy that took the path over since keeps its socket.
    struct stat file {}, own {};
    if (::stat(path.c_str(), &file) == 0 && ::fstat(listening.get(), &own) == 0 && file.st_ino == own.st_ino) {
      ::unlink(path.c_str());
    }
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Listens at `socketPath`, in place of a socket left behind by a copy that crashed; false
  // with the reason logged when it cannot.
  bool listen(const std::string& socketPath) {
    path = socketPath;
    const std::optional<sockaddr_un> address = socketAddress(path);
    if (!address) {
      log().warning("Cannot listen for later launches: the path {} is too long", path);
      return false;
    }
    listening.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    ::unlink(path.c_str());
    if (!listening || ::bind(listening.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        ::chmod(path.c_str(), 0600) != 0 || ::listen(listening.get(), SOMAXCONN) != 0) {
      log().warning("Cannot listen for later launches: {}", std::strerror(errno));
      return false;
    }
    accepting = std::make_unique<QSocketNotifier>(qintptr(listening.get()), QSocketNotifier::Read);
    QObject::connect(accepting.get(), &QSocketNotifier::activated, accepting.get(), [this] { acceptPending(); });
    return true;
  }

  void acceptPending() {
    for (;;) {
      FileDescriptor peer(::accept4(listening.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
      if (!peer) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;
      }
      if (peerIsThisUser(peer.get())) admit(std::move(peer));
    }
  }

  void admit(FileDescriptor socket) {
    if (waiting.size() >= maxWaiting) drop(*waiting.front());
    auto peer = std::make_shared<Peer>(std::move(socket), context);
    waiting.push_back(peer);
    QObject::connect(peer->notifier, &QSocketNotifier::activated, peer->notifier, [this, raw = peer.get()] { serve(*raw); });
    later(requestWait, [this, alive = std::weak_ptr<int>(alive), peer = std::weak_ptr<Peer>(peer)] {
      if (alive.expired()) return;
      if (const std::shared_ptr<Peer> waited = peer.lock()) drop(*waited);
    });
    // The request may already be there.
    serve(*peer);
  }

  // Reads what the peer sent; once it has sent a line, or gone, it is answered and let go.
  void serve(Peer& peer) {
    char buffer[requestLimit + 1];
    for (;;) {
      const ssize_t size = ::recv(peer.fd.get(), buffer, sizeof buffer, MSG_DONTWAIT);
      if (size > 0) {
        peer.received.append(buffer, std::size_t(size));
        if (peer.received.size() > requestLimit) return drop(peer);
        continue;
      }
      if (size < 0 && errno == EINTR) continue;
      if (size < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      return answer(peer);  // gone: what it sent before still counts
    }
    if (peer.received.find('\n') != std::string::npos) answer(peer);
  }

  void answer(Peer& peer) {
    const std::string line = peer.received.substr(0, peer.received.find('\n') + 1);
    drop(peer);
    if (line == reopenRequest) onReopen();
  }

  // Closing says so to the peer; it is not served again.
  void drop(Peer& peer) {
    std::erase_if(waiting, [&peer](const std::shared_ptr<Peer>& p) { return p.get() == &peer; });
  }
};

SingleInstance::SingleInstance(const std::filesystem::path& folder, const std::string& name,
                               std::function<void()> onReopen, Later later) {
  std::error_code error;
  FileLock lock = FileLock::tryAcquire(folder / (name + ".lock"), error, 0600);
  // Two launches at the same moment: the later one waits its turn for a short while.
  for (int attempt = 0; !lock.held() && FileLock::isHeldElsewhere(error) && attempt < 50; ++attempt) {
    ::usleep(20'000);
    lock = FileLock::tryAcquire(folder / (name + ".lock"), error, 0600);
  }
  if (!lock.held()) {
    log().warning("Cannot tell whether Vorbel already runs: {}", error.message());
    return;
  }
  const std::string socketPath = (folder / (name + ".socket")).string();
  if (askRunningCopy(socketPath)) {
    role_ = Role::secondary;
    return;
  }
  auto server = std::make_unique<Server>(std::move(onReopen), std::move(later));
  if (!server->listen(socketPath)) return;
  server_ = std::move(server);
  role_ = Role::primary;
}

SingleInstance::~SingleInstance() = default;

std::optional<std::filesystem::path> SingleInstance::defaultFolder() {
  // A runtime folder shared with other accounts (mode 1777, say) would let them listen first.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime && isPrivateFolder(runtime)) {
    return std::filesystem::path(runtime);
  }
  std::error_code error;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (error) return std::nullopt;
  const std::filesystem::path own = temporary / ("vorbel-" + std::to_string(::getuid()));
  ::mkdir(own.c_str(), 0700);
  if (!isPrivateFolder(own)) {
    log().warning("{} is not a private folder; later launches start another copy", own.string());
    return std::nullopt;
  }
  return own;
}

}  // namespace vorbel
