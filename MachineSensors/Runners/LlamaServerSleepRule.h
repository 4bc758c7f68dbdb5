#pragma once
// Whether a llama-server may unload its model when idle, decided from its command line. The
// command line is read only for this; nothing else is taken from it.
#include <functional>
#include <string>
#include <vector>

namespace vorbel {

// `supervised`: Ollama started the server as its engine. `confirmsNeverSleeps` is asked only for
// an engine given neither a sleep setting nor anything that could change the default.
bool llamaServerSleepsWhenIdle(const std::vector<std::string>& arguments, bool supervised,
                               const std::function<bool()>& confirmsNeverSleeps);

}  // namespace vorbel
