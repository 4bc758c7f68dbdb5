#include "MachineSensors/Sampling/ProcessName.h"

#include "Platform/Base/TextTransform.h"

namespace vorbel {
namespace {

constexpr std::size_t kernelNameLength = 15;  // TASK_COMM_LEN without its terminator

std::string fileName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A program run from memory (a memfd, as some container runtimes re-exec themselves) has the
// executable "/memfd:NAME", and the kernel takes its short name from that too: neither names
// the program.
bool namesNoProgram(const std::string& name) { return name.starts_with("memfd:"); }

bool isProgramPath(const std::string& path) { return path.starts_with('/') && !namesNoProgram(fileName(path)); }

// The kernel keeps names as bytes, and a program may call itself anything: bytes that are no
// UTF-8, tabs, line breaks. Such a name tells the user nothing and breaks the row it is drawn in.
std::string shownText(const std::string& name) { return controlsAsSpaces(wellFormedText(name)); }

bool isPlainName(const std::string& name) { return shownText(name) == name; }

std::optional<std::string> bestName(const std::optional<std::string>& shortName, const std::optional<std::string>& path,
                                    const std::function<std::optional<std::string>()>& firstArgument) {
  const bool named = shortName && !shortName->empty();
  if (!named && !path) return std::nullopt;
  const std::optional<std::string> program = path && isProgramPath(*path) ? path : std::nullopt;
  if (named && !namesNoProgram(*shortName) && isPlainName(*shortName)) return fullProcessName(*shortName, program);
  if (program) return fileName(*program);
  // Nothing the kernel keeps names the program: the name it was started under, when usable.
  if (firstArgument) {
    if (const auto argument = firstArgument()) {
      std::string started = fileName(*argument);
      if (!started.empty() && !namesNoProgram(started)) return started;
    }
  }
  if (named) return fullProcessName(*shortName, path);
  if (path) return fileName(*path);
  return std::nullopt;
}

}  // namespace

std::string fullProcessName(const std::string& name, const std::optional<std::string>& path) {
  if (name.size() != kernelNameLength || !path) return name;
  const std::string file = fileName(*path);
  return file.starts_with(name) ? file : name;
}

std::optional<std::string> programName(const std::optional<std::string>& shortName,
                                       const std::optional<std::string>& path,
                                       const std::function<std::optional<std::string>()>& firstArgument) {
  auto name = bestName(shortName, path, firstArgument);
  if (name) name = shownText(*name);
  return name;
}

std::optional<std::string> programFileName(const std::string& path) {
  if (!isProgramPath(path)) return std::nullopt;
  return shownText(fileName(path));
}

}  // namespace vorbel
