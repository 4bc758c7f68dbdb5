// links: machine_sensors
// Feeds arbitrary bytes to every reader of what local runners answer: the fingerprint routes,
// llama-server's health, props, slots and Ollama's residency, and the model lists of each
// runner's dialect. Kept model names must be short printable text, labels short ASCII tokens.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "MachineSensors/LocalServers/PrintableText.h"
#include "MachineSensors/Runners/LlamaServerClient.h"
#include "MachineSensors/Runners/RunnerFingerprinter.h"
#include "MachineSensors/Runners/RunnerModelReaders.h"

namespace {

using namespace vorbel;

// Turns one input into the answer for each route and reader, and traps when a decoded result
// breaks a rule, which the fuzzer reports as a crash. Lists from the direct readers and from
// readRunnerModels both end in this check. No list at all is a valid outcome; in a list, a label
// or context length may be absent but must be in range when present.
void checkModels(const std::optional<std::vector<OllamaModel>>& models) {
  if (!models) return;
  for (const OllamaModel& model : *models) {
    if (!isShortPrintableText(model.name, 200)) __builtin_trap();
    for (const auto& label : {model.quantization, model.parameterSize, model.format}) {
      if (label && !isPlainASCIIToken(*label, 16, "._-")) __builtin_trap();
    }
    if (model.contextLength && *model.contextLength < 1) __builtin_trap();
  }
}

void checkReply(const std::optional<RunnerModelsReply>& reply) {
  if (reply) checkModels(reply->models);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  using Route = RunnerFingerprinter::Route;
  // Four routes, two statuses and two third arguments make 16 judgements per input, so the same
  // body is tried as a success and as a 503.
  for (const Route route : {Route::health, Route::omlxStatus, Route::lmStudioModels, Route::ollamaRoot}) {
    for (const long status : {200L, 503L}) {
      (void)RunnerFingerprinter::judge(route, {status, text}, std::nullopt);
      (void)RunnerFingerprinter::judge(route, {status, text}, RunnerKind::lmStudio);
    }
  }

  // Every route of one server answers with the same bytes.
  const auto answering = [&](bool supervised) {
    LlamaServerClient client;
    client.supervised = supervised;
    client.expectedDigest = std::string(64, 'a');
    // Ignores the route and holds text by reference, which is sound because the clients are used
    // only within this call.
    client.fetch = [&](LlamaServerClient::Route, std::stop_token) { return std::optional(HttpAnswer{200, text}); };
    return client;
  };
  for (const bool supervised : {false, true}) {
    const LlamaServerClient client = answering(supervised);
    (void)client.health();
    // Only the awakeWithSlots kind promises a slot, so a total of 0 is a failure there and passes
    // for other kinds.
    if (const auto props = client.props(); props && props->kind == LlamaPropsReply::Kind::awakeWithSlots &&
                                           props->totalSlots < 1) {
      __builtin_trap();
    }
    if (const auto slots = client.slots()) {
      for (const LlamaSlot& slot : slots->slots) {
        // A decoded count of 0 is fine, a negative one is not.
        if (slot.decoded < 0) __builtin_trap();
      }
    }
  }

  const RunnerPathGet get = [&](std::string_view) { return std::optional(HttpAnswer{200, text}); };
  checkModels(LlamaServerModels::models(text, 4096));
  checkModels(LMStudioModels::models(text));
  checkModels(OMLXModels::models(text));
  checkModels(MLXVLMModels::models(text));
  // These go through readRunnerModels, which picks by kind and fetches through get, so every path
  // it asks for yields the input.
  for (const RunnerKind kind : {RunnerKind::llamaServer, RunnerKind::lmStudio, RunnerKind::omlx, RunnerKind::mlxVlm}) {
    checkReply(readRunnerModels(RunnerModelTarget{kind, 8080}, get));
  }
  for (const bool path : {false, true}) {
    // Having no name is accepted; a name that is returned must pass the same 200 limit as the
    // names in model lists.
    if (const auto name = cleanModelName(text, path); name && !isShortPrintableText(*name, 200)) __builtin_trap();
  }
  return 0;
}
