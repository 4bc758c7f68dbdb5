/*
 * Carries quit signals from a signal handler to the event loop through a non-blocking pipe, whose
 * write end is published in one process-wide atomic. The constructor makes the pipe, claims the
 * atomic, connects the notifier and only then installs the handlers, so a signal that arrives at
 * once finds the whole path ready. The destructor undoes this only for an instance that installed
 * its handlers.
 */
#include "Platform/Desktop/App/TerminationSignals.h"

#include "Platform/Base/FileDescriptor.h"
#include "Platform/Base/Log.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>

namespace vorbel {
namespace {

// SIGHUP too: it comes when the terminal the app was started from closes, and by default it
// would end the app without saving.
constexpr int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};
std::atomic<int> writeEnd{-1};

void onSignal(int signal) {
  // The write may change errno, which the interrupted code may be about to read.
  const int savedErrno = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  const int fd = writeEnd.load(std::memory_order_relaxed);
  // A full pipe already holds a quit request; losing this byte changes nothing.
  if (fd >= 0 && ::write(fd, &number, 1) < 0) {
  }
  errno = savedErrno;
}

const Logger& log() {
  static const Logger logger("app");
  return logger;
}

}  // namespace

struct TerminationSignals::State {
  FileDescriptor readEnd;
  FileDescriptor writeEnd;
  std::unique_ptr<QSocketNotifier> notifier;
  struct sigaction previous[std::size(handledSignals)] = {};
  bool installed = false;
};

TerminationSignals::TerminationSignals(std::function<void(int)> handler)
    : state_(std::make_unique<State>()) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    log().error("Could not watch for quit signals: {}", std::strerror(errno));
    return;
  }
  state_->readEnd = FileDescriptor(fds[0]);
  state_->writeEnd = FileDescriptor(fds[1]);
  int expected = -1;
  // Only one instance can swap -1 for its descriptor. A second one stops here with `installed`
  // false, so its destructor leaves the first one's handlers and descriptor alone.
  if (!writeEnd.compare_exchange_strong(expected, fds[1])) {
    log().error("Quit signals are already watched");
    return;
  }
  state_->notifier = std::make_unique<QSocketNotifier>(fds[0], QSocketNotifier::Read);
  QObject::connect(state_->notifier.get(), &QSocketNotifier::activated,
                   [fd = fds[0], handler = std::move(handler)] {
                     unsigned char numbers[16];
                     const ssize_t count = ::read(fd, numbers, sizeof numbers);
                     // A failed read gives -1 and calls nothing; SIGTERM and then SIGINT read
                     // together call the handler twice, with 15 and then 2.
                     for (ssize_t i = 0; i < count; ++i) handler(numbers[i]);
                   });
  struct sigaction action = {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(handledSignals); ++i) {
    ::sigaction(handledSignals[i], &action, &state_->previous[i]);
  }
  state_->installed = true;
}

TerminationSignals::~TerminationSignals() {
  if (!state_->installed) return;
  for (std::size_t i = 0; i < std::size(handledSignals); ++i) {
    ::sigaction(handledSignals[i], &state_->previous[i], nullptr);
  }
  // Back to -1 before `state_` closes the pipe, which also lets a later instance claim it.
  writeEnd.store(-1);
}

bool TerminationSignals::active() const { return state_->installed; }

}  // namespace vorbel
