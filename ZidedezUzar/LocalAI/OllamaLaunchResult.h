#pragma once
// How a request to start the Ollama application ended.
namespace vorbel {

enum class OllamaLaunchResult { started, notInstalled, failedToStart };

}  // namespace vorbel
