#pragma once
// Keeps other servers' answers out of the Ollama reading. The running models are read only from
// the user's own Ollama process listening on the port, pinned to it. The first time a port
// answers that read, two further routes that give other servers away are asked, and the
// verdict is kept for that port until a read on it fails.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "MachineSensors/LocalServers/OllamaHost.h"
#include "MachineSensors/Ollama/OllamaEndpoint.h"
#include "MachineSensors/Ollama/OllamaLocalServer.h"
#include "ZidedezUzar/Snapshot/OllamaModel.h"

namespace vorbel {

class OllamaProbe {
 public:
  enum class Verdict { ollama, notOllama };

  using EndpointFunction = std::function<OllamaEndpoint()>;
  using HostFunction = std::function<OllamaHost(int port)>;

  OllamaProbe(EndpointFunction endpoint, HostFunction host, OllamaLocator locate)
      : endpoint_(std::move(endpoint)), host_(std::move(host)), locate_(std::move(locate)) {}

  // Over the current endpoint, the shared host resolver and the live process table.
  static std::shared_ptr<OllamaProbe> live();

  // The models loaded in Ollama; nothing when the port does not answer or is not Ollama's.
  std::optional<std::vector<OllamaModel>> fetchModels(std::stop_token stop = {});
  // Whether the current port's server is known to be another program. Makes no request.
  bool isRuledOut();
  // Whether the user's own Ollama listens on the current port, answering or not. Makes no request.
  bool isOllamaListening() const;

  // Asks the two telling routes at once; nothing when neither answered.
  static std::optional<Verdict> verdict(int port, OllamaHost host, std::stop_token stop = {});
  // "/api/extra/version" answered 200 with a "result" that names kobold in any letter case.
  static bool isKobold(long status, std::string_view body);
  // "/v1/models" answered 200 listing an entry whose "id" is exactly "apple-foundationmodel".
  static bool listsAppleFoundationModel(long status, std::string_view body);

 private:
  EndpointFunction endpoint_;
  HostFunction host_;
  OllamaLocator locate_;
  std::mutex mutex_;
  std::map<int, Verdict> verdicts_;
};

}  // namespace vorbel
