#pragma once
// Lets a benchmark script drive the running app: with VORBEL_BENCH_CONTROL naming a FIFO, each
// line written to it ("open settings", "close details") is handed to the app's handler on the
// main thread, and the handler's answer is printed as "bench: <line>: <answer>" on standard
// error. Off unless the variable is set; the app reads nothing else from the FIFO.
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace vorbel {

class BenchControl {
 public:
  using Handler = std::function<std::string(const std::string& command)>;
  static constexpr const char* variable = "VORBEL_BENCH_CONTROL";

  // None when the variable is unset or names nothing that opens.
  static std::unique_ptr<BenchControl> fromEnvironment(Handler handler);
  BenchControl(int fd, Handler handler);
  ~BenchControl();
  BenchControl(const BenchControl&) = delete;
  BenchControl& operator=(const BenchControl&) = delete;

  // Runs the complete lines in `text` (one left unfinished waits for the rest).
  void take(const std::string& text);

 private:
  void readAvailable();

  int fd_;
  Handler handler_;
  std::string pending_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace vorbel
