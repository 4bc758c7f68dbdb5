#pragma once
// Runs a program by its fixed absolute path with a fixed argument list, never through a shell:
// standard input and error on the null device, standard output read through a pipe up to a cap,
// and the program killed when it outlives its time limit.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vorbel {

struct ProgramRun {
  std::string path;                // absolute
  std::vector<std::string> arguments;  // after argument 0, which is the path
  // The environment, "NAME=value" each; none inherits the program's own.
  std::optional<std::vector<std::string>> environment;
  std::string workingFolder = "/";
  std::chrono::milliseconds timeLimit{1000};
  std::size_t outputCap = 1'048'576;
};

struct ProgramResult {
  std::string output;       // at most the cap
  bool outputCut = false;   // the program wrote more than the cap
  bool exited = false;      // ended by a normal exit (not a signal)
  int status = 0;           // exit status, or the signal number
  bool killed = false;      // killed at its time limit

  // Ended on its own with status 0 and all of its output read.
  bool succeeded() const { return exited && status == 0 && !outputCut && !killed; }
};

// None when the program could not be started (a relative path, no such file, spawn failure).
std::optional<ProgramResult> runProgram(const ProgramRun& run);

}  // namespace vorbel
