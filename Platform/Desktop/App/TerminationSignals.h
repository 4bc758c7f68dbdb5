#pragma once
// SIGTERM, SIGINT and SIGHUP turned into an orderly quit: the handler only writes the signal number
// into a pipe (async-signal-safe); the event loop reads it and calls `onSignal` on the main
// thread. One instance at a time; the previous dispositions come back when it ends.
#include <functional>
#include <memory>

namespace vorbel {

class TerminationSignals {
 public:
  explicit TerminationSignals(std::function<void(int signal)> onSignal);
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // False when the pipe or the handlers could not be set up (the default dispositions stay).
  bool active() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vorbel
