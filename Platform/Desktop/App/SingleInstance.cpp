#include "Platform/Desktop/App/SingleInstance.h"

#include "Platform/Base/FileLock.h"
#include "Platform/Base/Log.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>

namespace vorbel {
namespace {

constexpr QByteArrayView reopenRequest = "reopen\n";
constexpr int connectMillis = 1000;
constexpr qint64 requestLimit = 64;  // a peer that sends more than a request is dropped

const Logger& log() {
  static const Logger logger("app");
  return logger;
}

// Whether the process at the other end of a connected local socket runs as this user, by the
// credentials the kernel recorded for it.
bool peerIsThisUser(const QLocalSocket& socket) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  const auto fd = static_cast<int>(socket.socketDescriptor());
  return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
         credentials.uid == ::getuid();
}

// Ours: a folder of this user that no one else may enter.
bool isPrivateFolder(const std::filesystem::path& folder) {
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
         (info.st_mode & 077) == 0;
}

// True when another copy answered and took the request. A listener of another account is never
// told anything.
bool askRunningCopy(const QString& socketPath) {
  QLocalSocket socket;
  socket.connectToServer(socketPath);
  if (!socket.waitForConnected(connectMillis)) return false;
  if (!peerIsThisUser(socket)) {
    log().warning("Another account listens at {}; it is not asked", socketPath.toStdString());
    return false;
  }
  socket.write(reopenRequest.data(), reopenRequest.size());
  return socket.waitForBytesWritten(connectMillis);
}

}  // namespace

// Hears later launches: each connection of this user may send one line, and waits for it at
// most `requestWait`, among at most `maxWaiting` others.
struct SingleInstance::Server {
  QLocalServer server;
  std::function<void()> onReopen;
  Later later;
  std::deque<QPointer<QLocalSocket>> waiting;  // oldest first

  Server(std::function<void()> reopen, Later timer) : onReopen(std::move(reopen)), later(std::move(timer)) {
    if (!later) {
      later = [this](std::chrono::milliseconds delay, std::function<void()> work) {
        QTimer::singleShot(delay, &server, std::move(work));
      };
    }
  }

  void acceptPending() {
    while (QLocalSocket* peer = server.nextPendingConnection()) {
      if (!peerIsThisUser(*peer)) {
        peer->abort();
        peer->deleteLater();
        continue;
      }
      admit(peer);
    }
  }

  void admit(QLocalSocket* peer) {
    forget(nullptr);  // connections gone meanwhile
    if (waiting.size() >= maxWaiting) drop(waiting.front());
    waiting.emplace_back(peer);
    // The request may already be buffered, or still on its way.
    QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer] { serve(peer); });
    QObject::connect(peer, &QLocalSocket::disconnected, peer, [this, peer] {
      serve(peer);
      forget(peer);
      peer->deleteLater();
    });
    later(requestWait, [this, alive = QPointer<QLocalServer>(&server), peer = QPointer<QLocalSocket>(peer)] {
      if (alive && peer) drop(peer);
    });
    serve(peer);
  }

  void serve(QLocalSocket* peer) {
    if (peer->bytesAvailable() > requestLimit) return drop(peer);
    if (!peer->canReadLine()) return;
    const QByteArray line = peer->readLine(requestLimit);
    forget(peer);
    if (line == reopenRequest) onReopen();
    peer->disconnectFromServer();
  }

  void drop(QLocalSocket* peer) {
    forget(peer);
    // Aborting says "disconnected": not to be served again.
    QObject::disconnect(peer, &QLocalSocket::readyRead, nullptr, nullptr);
    QObject::disconnect(peer, &QLocalSocket::disconnected, nullptr, nullptr);
    peer->abort();
    peer->deleteLater();
  }

  void forget(QLocalSocket* peer) {
    std::erase_if(waiting, [peer](const QPointer<QLocalSocket>& p) { return p.data() == peer; });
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
  const QString socketPath = QString::fromStdString((folder / (name + ".socket")).string());
  if (askRunningCopy(socketPath)) {
    role_ = Role::secondary;
    return;
  }
  server_ = std::make_unique<Server>(std::move(onReopen), std::move(later));
  server_->server.setSocketOptions(QLocalServer::UserAccessOption);
  QLocalServer::removeServer(socketPath);  // left behind by a copy that crashed
  if (!server_->server.listen(socketPath)) {
    log().warning("Cannot listen for later launches: {}", server_->server.errorString().toStdString());
    server_.reset();
    return;
  }
  role_ = Role::primary;
  QObject::connect(&server_->server, &QLocalServer::newConnection, &server_->server,
                   [server = server_.get()] { server->acceptPending(); });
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
