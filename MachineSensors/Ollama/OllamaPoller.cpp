/*
 * Keeps a current reading of Ollama by running a poll step on two background tasks: one makes the
 * first poll, the other waits for it and then repeats on a schedule. Each poll stores its reading
 * in a shared latest value, which readers fetch without waiting for a poll. The first reading is
 * also kept under a mutex with an ended flag, so callers can block until it is there. A standard
 * step races the fetch against a time limit and, when no models come back, works out why from the
 * probe's verdict and the installed files.
 */
#include "MachineSensors/Ollama/OllamaPoller.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "MachineSensors/LocalServers/TimedRace.h"
#include "MachineSensors/Ollama/OllamaProbe.h"
#include "Platform/Base/UserFolders.h"

namespace vorbel {

namespace fs = std::filesystem;

namespace {

// stat follows links, so a link whose target is gone counts as absent.
bool existsAt(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// Any one execute bit is enough: mode 0744 passes and 0644 does not. Whether this user may run the
// file is not tested.
bool isExecutableFile(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0111) != 0;
}

// Without a switch, Ollama is always watched.
bool isOn(const OllamaSwitch* ollamaSwitch) { return !ollamaSwitch || ollamaSwitch->isOn(); }

// Pairs no stats with the off reason, the same reading whether watching ended before, during or
// after a poll.
OllamaReading watchingOff() { return {std::nullopt, OllamaAbsence::off}; }

// Below `root`, for tests on fixture trees.
fs::path under(const fs::path& root, const fs::path& path) { return root / path.relative_path(); }

}  // namespace

// Both tasks use this object's members, which is why they are declared last: everything they touch
// is built before them and destroyed after them.
OllamaPoller::OllamaPoller(PollStep step, const Clock& clock, std::function<bool()> isWatching)
    : step_(std::move(step)), isWatching_(std::move(isWatching)), clock_(&clock), builtAt_(clock.now()) {
  firstPoll_ = Task([this](std::stop_token stop) {
    std::optional<OllamaReading> reading;
    if (!stop.stop_requested()) {
      reading = step_(stop);
      latest_.set(*reading);
    }
    {
      // The latest value is set before this flag, so whoever wakes from the wait already finds it
      // there. The flag is raised even when the poll was skipped, since waiters would otherwise
      // keep waiting.
      std::lock_guard lock(mutex_);
      first_ = std::move(reading);
      firstEnded_ = true;
    }
    firstDone_.notify_all();
  });
  pollingTask_ = Task([this](std::stop_token stop) {
    // Waiting here keeps the first poll and the repeated ones from overlapping. Without a first
    // reading the task ends and no further polls are made.
    if (!awaitFirst(stop)) return;
    Instant deadline = builtAt_ + pollInterval;
    while (!stop.stop_requested()) {
      if (!clock_->sleepUntil(deadline, Duration::zero(), stop)) return;
      const Instant start = clock_->now();
      latest_.set(step_(stop));
      // Counted from the start: a poll begun at 5 s that takes 1 s puts the next at 10 s, not 11
      // s.
      deadline = start + pollInterval;
    }
  });
}

// The step holds shared ownership of the switch and the probe, but only a reference to the clock,
// which must outlive the poller.
OllamaPoller::OllamaPoller(std::shared_ptr<OllamaSwitch> ollamaSwitch, std::shared_ptr<OllamaProbe> probe,
                           const Clock& clock)
    : OllamaPoller(
          [ollamaSwitch, probe, &clock](std::stop_token stop) {
            PollConfiguration configuration;
            configuration.isWatching = [&] { return isOn(ollamaSwitch.get()); };
            configuration.absence = [&] {
              return absenceFromInstall("/", userHomeFolder(), [&] { return probe->isOllamaListening(); });
            };
            configuration.isRuledOut = [&] { return probe->isRuledOut(); };
            configuration.fetch = [&](std::stop_token fetchStop) { return probe->fetchModels(fetchStop); };
            return pollOnce(configuration, clock, stop);
          },
          clock, [ollamaSwitch] { return isOn(ollamaSwitch.get()); }) {}

// Both tasks are told to stop before either is joined, so neither join waits on a task that has
// not been asked to end.
OllamaPoller::~OllamaPoller() {
  pollingTask_.cancel();
  firstPoll_.cancel();
  // Joined in reverse order of construction by the Task members.
}

OllamaReading OllamaPoller::latestResult() const {
  if (isWatching_ && !isWatching_()) return watchingOff();
  return latest_.get();
}

std::optional<OllamaReading> OllamaPoller::awaitFirst(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  firstDone_.wait(lock, stop, [this] { return firstEnded_; });
  return first_;
}

std::optional<OllamaReading> OllamaPoller::waitForFirstPoll(std::stop_token stop) {
  std::stop_callback cancelFirst(stop, [this] { firstPoll_.cancel(); });
  return awaitFirst(stop);
}

OllamaReading OllamaPoller::pollOnce(const PollConfiguration& configuration, const Clock& clock,
                                     std::stop_token stop) {
  if (!configuration.isWatching()) return watchingOff();
  const auto answer = raceAgainstClock(configuration.timeout, configuration.fetch, clock, stop);
  // Turned off while the read was under way: its answer is dropped and nothing more is asked.
  if (!configuration.isWatching()) return watchingOff();
  // The outer optional is empty when the race gave no answer, the inner one when the fetch had no
  // list. An empty list is still an answer and gives stats with no models.
  if (answer && *answer) return {OllamaStats{std::move(**answer)}, std::nullopt};
  // Asked only after the fetch, because the fetch is what records the verdict.
  if (configuration.isRuledOut()) return {std::nullopt, OllamaAbsence::notOllama};
  return {std::nullopt, configuration.absence()};
}

// Units are checked before commands, so a machine with both reports appNotRunning. The home folder
// is placed below root too: root "/t" and home "/home/a" look for "/t/home/a/.local/bin/ollama".
OllamaAbsence OllamaPoller::absenceFromInstall(const fs::path& root, const std::optional<fs::path>& home,
                                               const std::function<bool()>& ollamaListens) {
  std::vector<fs::path> units{"/etc/systemd/system/ollama.service", "/usr/lib/systemd/system/ollama.service",
                              "/lib/systemd/system/ollama.service"};
  std::vector<fs::path> commands{"/usr/local/bin/ollama", "/usr/bin/ollama"};
  if (home) {
    units.push_back(*home / ".config/systemd/user/ollama.service");
    commands.push_back(*home / ".local/bin/ollama");
  }
  for (const fs::path& unit : units) {
    if (existsAt(under(root, unit))) return OllamaAbsence::appNotRunning;
  }
  for (const fs::path& command : commands) {
    if (isExecutableFile(under(root, command))) return OllamaAbsence::commandNotRunning;
  }
  if (ollamaListens && ollamaListens()) return OllamaAbsence::commandNotRunning;
  return OllamaAbsence::notInstalled;
}

}  // namespace vorbel
