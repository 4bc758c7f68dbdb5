/*
 * Starts a program with posix_spawn, collects its standard output and reaps it, all in one
 * blocking call. runProgram sets up the pipe and the child's descriptors, then hands the read end
 * to readOutput, which fills the result and kills the child at the deadline or past the cap. The
 * child is reaped only after reading ends, so the pid that readOutput signals still belongs to it.
 */
#include "MachineSensors/Ollama/Linux/ProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "Platform/Base/FileDescriptor.h"

extern char** environ;

namespace vorbel {

namespace {

// The pointers lead into `texts`, which must outlive the spawn call and stay unchanged until then;
// the null entry marks the end of the list.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> list;
  for (std::string& text : texts) list.push_back(text.data());
  list.push_back(nullptr);
  return list;
}

class SpawnActions {
 public:
  SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// Reads the pipe until it closes, the cap is passed or the deadline comes.
void readOutput(int fd, const ProgramRun& run, pid_t pid, ProgramResult& result) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + run.timeLimit;
  char buffer[16384];
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      ::kill(pid, SIGKILL);
      result.killed = true;
      return;
    }
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), 250)));
    if (polled < 0 && errno != EINTR) return;
    if (polled <= 0) continue;
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return;
    // The output never grows past the cap, so this cannot wrap below zero. With 1,048,000 bytes
    // held of 1,048,576, a read of 16,384 appends 576 and counts as cut; output of exactly the cap
    // does not.
    const std::size_t room = run.outputCap - result.output.size();
    result.output.append(buffer, std::min(room, static_cast<std::size_t>(got)));
    if (static_cast<std::size_t>(got) > room) {
      result.outputCut = true;
      ::kill(pid, SIGKILL);
      return;
    }
  }
}

}  // namespace

std::optional<ProgramResult> runProgram(const ProgramRun& run) {
  if (!run.path.starts_with('/')) return std::nullopt;
  int ends[2];
  // Both ends close on exec; the copy made as descriptor 1 stays open, so the child holds the pipe
  // only as its standard output.
  if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  FileDescriptor readEnd(ends[0]), writeEnd(ends[1]);

  SpawnActions actions;
  if (::posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0) != 0 ||
      ::posix_spawn_file_actions_adddup2(actions.get(), writeEnd.get(), 1) != 0 ||
      ::posix_spawn_file_actions_addopen(actions.get(), 2, "/dev/null", O_WRONLY, 0) != 0 ||
      ::posix_spawn_file_actions_addchdir_np(actions.get(), run.workingFolder.c_str()) != 0) {
    return std::nullopt;
  }
  std::vector<std::string> argumentTexts{run.path};
  argumentTexts.insert(argumentTexts.end(), run.arguments.begin(), run.arguments.end());
  std::vector<char*> argv = pointers(argumentTexts);
  // A given but empty list starts the program with no variables at all; only an absent one passes
  // on `environ`.
  std::vector<std::string> environmentTexts = run.environment.value_or(std::vector<std::string>{});
  std::vector<char*> envp = pointers(environmentTexts);

  pid_t pid = 0;
  if (::posix_spawn(&pid, run.path.c_str(), actions.get(), nullptr, argv.data(),
                    run.environment ? envp.data() : environ) != 0) {
    return std::nullopt;
  }
  // While the parent kept its own write end open, the read could never see the pipe close.
  writeEnd.reset();

  ProgramResult result;
  readOutput(readEnd.get(), run, pid, result);
  readEnd.reset();
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exited = WIFEXITED(status);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return result;
}

}  // namespace vorbel
