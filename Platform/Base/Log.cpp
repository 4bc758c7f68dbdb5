/*
 * Sends each log message to the capture in place, if there is one, and then to the systemd journal
 * or else to stderr. A LogCapture owns its lines through a shared state, while the global slot
 * holds only a weak reference, so the slot never keeps a finished capture's lines alive.
 * captureMutex guards the slot and the state's own mutex guards the lines; write takes them in
 * that order.
 */
#include "Platform/Base/Log.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>

#include <mutex>

#ifdef VORBEL_HAVE_SYSTEMD
#include <systemd/sd-journal.h>
#endif

namespace vorbel {

struct LogCapture::State {
  mutable std::mutex mutex;
  std::vector<LogLine> lines;
};

namespace {

std::mutex& captureMutex() {
  static std::mutex m;
  return m;
}
// Never destroyed, like the stderr logger below: a last save at exit() may still log after
// the static objects made later than it have gone.
std::weak_ptr<LogCapture::State>& currentCapture() {
  static auto* capture = new std::weak_ptr<LogCapture::State>;
  return *capture;
}

bool journalRunning() {
  struct stat st {};
  return ::stat("/run/systemd/journal/socket", &st) == 0;
}

spdlog::level::level_enum spdLevel(LogLevel level) {
  switch (level) {
    case LogLevel::debug: return spdlog::level::debug;
    case LogLevel::info: return spdlog::level::info;
    // spdlog has no level between info and warn, so a notice is shown as info on stderr; the
    // journal keeps the two apart.
    case LogLevel::notice: return spdlog::level::info;
    case LogLevel::warning: return spdlog::level::warn;
    case LogLevel::error: return spdlog::level::err;
    case LogLevel::fault: return spdlog::level::critical;
  }
  return spdlog::level::info;
}

#ifdef VORBEL_HAVE_SYSTEMD
// The numbers are syslog priorities, where a lower one is more severe.
int journalPriority(LogLevel level) {
  switch (level) {
    case LogLevel::debug: return 7;
    case LogLevel::info: return 6;
    case LogLevel::notice: return 5;
    case LogLevel::warning: return 4;
    case LogLevel::error: return 3;
    case LogLevel::fault: return 2;
  }
  return 6;
}
#endif

spdlog::logger& stderrLogger() {
  static auto* logger = [] {
    auto* l = new spdlog::logger(std::string(kLogSubsystem), std::make_shared<spdlog::sinks::stderr_sink_mt>());
    l->set_pattern("%Y-%m-%d %H:%M:%S.%e %^%l%$ %v");
    // Debug messages are dropped on stderr only; a capture and the journal still receive them.
    l->set_level(spdlog::level::info);
    return l;
  }();
  return *logger;
}

}  // namespace

Logger::Logger(std::string category) : category_(std::move(category)) {}

void Logger::write(LogLevel level, std::string_view message) const {
  {
    std::lock_guard lock(captureMutex());
    if (auto capture = currentCapture().lock()) {
      std::lock_guard stateLock(capture->mutex);
      capture->lines.push_back({level, category_, std::string(message)});
    }
  }
#ifdef VORBEL_HAVE_SYSTEMD
  // Looked up once, at the first write, so the choice between journal and stderr holds for the
  // rest of the process.
  static const bool useJournal = journalRunning();
  if (useJournal) {
    // The precision in "%.*s" bounds the read, as the message view need not end in a zero.
    sd_journal_send("MESSAGE=%.*s", static_cast<int>(message.size()), message.data(),
                    "PRIORITY=%d", journalPriority(level), "SYSLOG_IDENTIFIER=vorbel",
                    "VORBEL_SUBSYSTEM=%s", std::string(kLogSubsystem).c_str(),
                    "VORBEL_CATEGORY=%s", category_.c_str(), nullptr);
    return;
  }
#endif
  // The message is passed as an argument and not as the format, so braces in it are printed as
  // they are.
  stderrLogger().log(spdLevel(level), "[{}] {}", category_, message);
}

LogCapture::LogCapture() : state_(std::make_shared<State>()) {
  std::lock_guard lock(captureMutex());
  currentCapture() = state_;
}

LogCapture::~LogCapture() {
  std::lock_guard lock(captureMutex());
  currentCapture().reset();
}

std::vector<LogLine> LogCapture::lines() const {
  // Copies under the lock, so the caller can go through the result while other threads keep
  // logging.
  std::lock_guard lock(state_->mutex);
  return state_->lines;
}

bool LogCapture::contains(std::string_view category, std::string_view fragment) const {
  std::lock_guard lock(state_->mutex);
  for (const auto& line : state_->lines) {
    if (line.category == category && line.message.find(fragment) != std::string::npos) return true;
  }
  return false;
}

}  // namespace vorbel
