#pragma once
// Logging: one logger per category under the subsystem "com.kelmora.vorbel".
// Goes to the systemd journal when one is running, else to standard error.
#include <fmt/core.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorbel {

enum class LogLevel { debug, info, notice, warning, error, fault };

class Logger {
 public:
  explicit Logger(std::string category);

  const std::string& category() const { return category_; }

  void write(LogLevel level, std::string_view message) const;

  template <class... Args>
  void debug(fmt::format_string<Args...> f, Args&&... args) const {
    write(LogLevel::debug, fmt::format(f, std::forward<Args>(args)...));
  }
  template <class... Args>
  void info(fmt::format_string<Args...> f, Args&&... args) const {
    write(LogLevel::info, fmt::format(f, std::forward<Args>(args)...));
  }
  template <class... Args>
  void notice(fmt::format_string<Args...> f, Args&&... args) const {
    write(LogLevel::notice, fmt::format(f, std::forward<Args>(args)...));
  }
  template <class... Args>
  void warning(fmt::format_string<Args...> f, Args&&... args) const {
    write(LogLevel::warning, fmt::format(f, std::forward<Args>(args)...));
  }
  template <class... Args>
  void error(fmt::format_string<Args...> f, Args&&... args) const {
    write(LogLevel::error, fmt::format(f, std::forward<Args>(args)...));
  }
  template <class... Args>
  void fault(fmt::format_string<Args...> f, Args&&... args) const {
    write(LogLevel::fault, fmt::format(f, std::forward<Args>(args)...));
  }

 private:
  std::string category_;
};

// The subsystem every category lives under.
inline constexpr std::string_view kLogSubsystem = "com.kelmora.vorbel";

// Captures every line written while it lives (in addition to the normal output), so
// tests can check that a failure was logged. One capture at a time.
struct LogLine {
  LogLevel level;
  std::string category;
  std::string message;
};

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> lines() const;
  bool contains(std::string_view category, std::string_view fragment) const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vorbel
