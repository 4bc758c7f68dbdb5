#pragma once
// Finds a model's weights file the way Ollama lays out its models folder (name -> manifest ->
// model blob) and reads the key/value cache shape from the blob's GGUF header. Only regular
// files that belong to the user are opened, without following a link at the last step and
// checked again once open; nothing is written, and every failure quietly gives no shape.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Base/FileDescriptor.h"
#include "ZidedezUzar/LocalAI/KVCacheShape.h"

namespace vorbel::OllamaModelFiles {

// The host Ollama pulls from when a name names none, and the site domain its newer manifest
// layout files those models under.
inline constexpr std::string_view defaultRegistryHost = "registry.ollama.ai";
inline constexpr std::string_view siteDomain = "ollama.com";
inline constexpr std::size_t maxManifestBytes = 1'048'576;

// The shapes of the named models that could be read; the others are left out.
std::map<std::string, KVCacheShape> blobSizes(const std::vector<std::string>& names,
                                              const std::optional<std::string>& modelsValue);

std::optional<KVCacheShape> cacheShape(std::string_view model, const std::optional<std::string>& modelsValue,
                                       const std::filesystem::path& home, std::uint32_t userID);

std::filesystem::path defaultModelsFolder(const std::filesystem::path& home);
// OLLAMA_MODELS, trimmed, with "~" for the home folder; a relative value is ignored.
std::filesystem::path modelsFolder(const std::optional<std::string>& environmentValue,
                                   const std::filesystem::path& home);

// The manifest paths of a name (new layout first); empty when the name is not valid.
std::vector<std::filesystem::path> manifestPaths(std::string_view model, const std::filesystem::path& modelsFolder);

// The model blob a manifest names, or none.
std::optional<std::filesystem::path> blobPath(std::string_view manifest, const std::filesystem::path& modelsFolder);

// An open regular file of the user's that lies in the home folder or outside every other home.
FileDescriptor openOwnedFile(const std::filesystem::path& path, const std::filesystem::path& home,
                             std::uint32_t userID);

// Up to `count` bytes of an open file from `offset`; none on any error.
std::optional<std::vector<std::uint8_t>> read(int fd, std::uint64_t offset, std::uint64_t count);

}  // namespace vorbel::OllamaModelFiles
