/*
 * Loads a small JSON object from disk and hands out its text values. A file that cannot be used
 * gives an empty dictionary, so callers see only absent keys.
 */
#include "Vorbel/Services/InfoDictionary.h"

#include <fstream>
#include <iterator>

#include "Platform/Base/Json.h"
#include "Platform/Base/Log.h"
#include "Platform/Base/ProgramFolders.h"

namespace vorbel {

InfoDictionary InfoDictionary::read(const std::filesystem::path& folder) {
  std::ifstream file(folder / fileName, std::ios::binary);
  if (!file) return {};
  std::string text;
  // One byte more than allowed, so that a file of 65537 bytes goes over the parser's limit instead
  // of passing as its first 65536.
  text.resize(maxBytes + 1);
  file.read(text.data(), std::streamsize(text.size()));
  text.resize(std::size_t(file.gcount()));
  auto parsed = parseJson(text, JsonLimits{maxBytes, 8});
  if (!parsed || !parsed->is_object()) {
    Logger("Application").error("{} is not a JSON object of at most {} bytes; taken as empty", fileName, maxBytes);
    return {};
  }
  return InfoDictionary(std::move(*parsed));
}

InfoDictionary InfoDictionary::installed() {
  const std::filesystem::path program = runningProgramFolder();
  return program.empty() ? InfoDictionary() : read(programDataFolder(program));
}

std::optional<std::string> InfoDictionary::text(std::string_view key) const {
  const auto found = values_.find(std::string(key));
  // A number or a null under the key reads as absent, like a missing key.
  if (found == values_.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace vorbel
