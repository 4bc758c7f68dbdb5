/*
 * Carries text from a FIFO to the app's handler. The notifier wakes readAvailable, which drains
 * the descriptor and passes the text to take, which cuts it into lines and keeps an unfinished
 * tail in pending_ for the next call.
 */
#include "Vorbel/Startup/BenchControl.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <QSocketNotifier>

namespace vorbel {

std::unique_ptr<BenchControl> BenchControl::fromEnvironment(Handler handler) {
  const char* path = std::getenv(variable);
  if (!path || !*path) return nullptr;
  // Read and write: a FIFO held open for writing by the app itself never reads as ended, so
  // the notifier does not spin between the script's writes.
  const int fd = ::open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    std::fprintf(stderr, "bench: cannot open %s\n", path);
    return nullptr;
  }
  return std::make_unique<BenchControl>(fd, std::move(handler));
}

BenchControl::BenchControl(int fd, Handler handler)
    : fd_(fd), handler_(std::move(handler)), notifier_(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read)) {
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { readAvailable(); });
}

BenchControl::~BenchControl() {
  // The notifier goes before the descriptor is closed, so it never watches a closed or reused
  // number.
  notifier_.reset();
  ::close(fd_);
}

void BenchControl::readAvailable() {
  char buffer[512];
  std::string text;
  // The descriptor does not block, so once the FIFO is drained read gives -1 and the loop ends.
  for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
  take(text);
}

void BenchControl::take(const std::string& text) {
  pending_ += text;
  for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
    const std::string line = pending_.substr(0, end);
    // With "open settings\nclo" pending, the handler gets "open settings" and "clo" stays.
    pending_.erase(0, end + 1);
    if (line.empty()) continue;
    const std::string answer = handler_(line);
    std::fprintf(stderr, "bench: %s: %s\n", line.c_str(), answer.c_str());
    std::fflush(stderr);
  }
}

}  // namespace vorbel
