// The last chance before exit(): each case runs in a child process that ends through exit(),
// with actions that write their name into a pipe the test reads.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "Platform/Base/LastChanceAtExit.h"

namespace vorbel {
namespace {

constexpr int exitStatus = 3;

struct Ended {
  std::string written;
  int status = -1;
};

[[noreturn]] void end() { std::exit(exitStatus); }

// Runs `body` in a child that then calls exit() unless the body did; `say` writes into the pipe.
Ended inChild(const std::function<void(const std::function<std::function<void()>(std::string)>& say)>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    const int out = fds[1];
    body([out](std::string name) {
      return [out, name] {
        if (::write(out, name.data(), name.size()) < 0) ::_exit(99);
      };
    });
    end();
  }
  ::close(fds[1]);
  Ended ended;
  char buffer[64];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) ended.written.append(buffer, std::size_t(n));
  ::close(fds[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) ended.status = WEXITSTATUS(status);
  return ended;
}

TEST(LastChanceAtExitTest, AnExitOnTheHooksThreadRunsTheLiveHookOnce) {
  struct Case {
    const char* name;
    std::function<void(const std::function<std::function<void()>(std::string)>&)> body;
    std::string written;
  };
  const std::vector<Case> cases{
      {"a live hook",
       [](const auto& say) {
         LastChanceAtExit hook(say("saved"));
         end();
       },
       "saved"},
      {"a hook that ended (the orderly quit ran)", [](const auto& say) { LastChanceAtExit ended(say("saved")); }, ""},
      {"a hook after an ended one",
       [](const auto& say) {
         { LastChanceAtExit first(say("first")); }
         LastChanceAtExit second(say("second"));
         end();
       },
       "second"},
      {"a second hook while one lives",
       [](const auto& say) {
         LastChanceAtExit first(say("first"));
         LastChanceAtExit second(say("second"));
         if (second.armed()) say("armed")();
         end();
       },
       "first"},
      {"an exit on another thread",
       [](const auto& say) {
         LastChanceAtExit hook(say("saved"));
         std::thread(end).join();
       },
       ""},
  };
  for (const Case& c : cases) {
    const Ended ended = inChild(c.body);
    EXPECT_EQ(ended.written, c.written) << c.name;
    EXPECT_EQ(ended.status, exitStatus) << c.name << ": the exit status is kept";
  }
}

}  // namespace
}  // namespace vorbel
