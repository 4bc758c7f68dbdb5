/*
 * Turns an error that ended a run into the sentence the user reads, picking the text by kind and
 * adding the server error, route or problem text where that kind carries one.
 */
#include "SpeedTestEngine/SpeedTestError.h"

namespace vorbel {

std::string SpeedTestError::message() const {
  switch (kind) {
    case Kind::server:
      // `of(Kind::server)` leaves `server` empty, so the connection-failed text stands in rather
      // than an empty optional being read.
      return server ? server->description() : OllamaServerError::of(OllamaServerError::Kind::connectionFailed).description();
    case Kind::badReply:
      return "Ollama's " + std::string(rawValue(route)) + " reply could not be read.";
    case Kind::warmUpFailed:
      return "The warm-up did not finish. " + problem;
    case Kind::modelNotInstalled:
      return "That model is not installed in Ollama. Use its exact tag.";
    case Kind::cloudModel:
      return "That is a cloud model. The test only runs models on this computer.";
    case Kind::notTextModel:
      return "That model can't generate text.";
    case Kind::unloadTimedOut:
      return "Ollama did not unload the model before the test.";
    case Kind::modelNotLoaded:
      return "Ollama did not keep the model loaded after the warm-up.";
    case Kind::modelChanged:
      return "The loaded model is not the installed one.";
  }
  // Reached only when `kind` holds none of the listed values.
  return {};
}

}  // namespace vorbel
