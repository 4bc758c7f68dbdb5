/*
 * Turns a model name into the key/value cache shape stored in its weights file, touching the disk
 * only to read. For each name the models folder is settled, up to two manifest paths are tried in
 * order, the chosen manifest names a blob, and the blob's header is parsed through bounded reads.
 * The path and manifest steps work on text alone, while each file actually read is first opened
 * through one ownership check. A failed step yields an empty result that ends the lookup for that
 * name, without affecting the other names.
 */
#include "MachineSensors/Ollama/OllamaModelFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "MachineSensors/LocalServers/PrintableText.h"
#include "Platform/Base/Json.h"
#include "Platform/Base/SafeFiles.h"
#include "Platform/Base/UserFolders.h"
#include "ZidedezUzar/LocalAI/GGUFHeader.h"

namespace vorbel::OllamaModelFiles {

namespace fs = std::filesystem;

namespace {

// Where other users' home folders live; a file there is never read.
constexpr std::string_view kHomes = "/home";

// Returns a view into the caller's text, so that text must outlive the result. For " /m\t" the
// first kept index is 1 and the last is 2, giving length 2 and "/m". Blank text leaves early
// because the subtraction would otherwise start from npos.
std::string_view trimSpacesAndTabs(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Compares text only, so both paths should already be resolved. The slash test keeps sibling names
// apart: "/home/ab/x" starts with "/home/a", but its character at index 7 is 'b', not '/'. A
// folder is not below itself.
bool isBelow(const fs::path& path, const fs::path& folder) {
  const std::string text = path.string(), prefix = folder.string();
  return text.size() > prefix.size() && text.starts_with(prefix) && text[prefix.size()] == '/';
}

// Canonical form needs the path to exist, so a missing file gives none here. The error-code
// overload reports that without throwing.
std::optional<fs::path> resolved(const fs::path& path) {
  std::error_code error;
  fs::path real = fs::canonical(path, error);
  if (error) return std::nullopt;
  return real;
}

// Each read is capped by the room left, so the result never exceeds maxManifestBytes; a longer
// file is cut there. An interrupted read is retried, and an empty file gives empty text rather
// than none.
std::optional<std::string> readManifest(const FileDescriptor& fd) {
  std::string bytes;
  char buffer[65536];
  while (bytes.size() < maxManifestBytes) {
    const ssize_t got = ::read(fd.get(), buffer, std::min(sizeof buffer, maxManifestBytes - bytes.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

}  // namespace

fs::path defaultModelsFolder(const fs::path& home) { return home / ".ollama/models"; }

// Only "~" and "~/..." are expanded: with home "/home/a", "~/m" becomes "/home/a/m". A form such
// as "~b/m" stays as it is, fails the leading slash test and falls back to the default folder.
fs::path modelsFolder(const std::optional<std::string>& environmentValue, const fs::path& home) {
  if (!environmentValue) return defaultModelsFolder(home);
  std::string value(trimSpacesAndTabs(*environmentValue));
  if (value.empty()) return defaultModelsFolder(home);
  if (value == "~" || value.starts_with("~/")) value = home.string() + value.substr(1);
  if (!value.starts_with('/')) return defaultModelsFolder(home);
  return value;
}

// For "llama3:8b" the tag is "8b" and the missing host and namespace are filled in, giving
// "manifests-v2/ollama.com/library/llama3/8b" and then
// "manifests/registry.ollama.ai/library/llama3/8b".
std::vector<fs::path> manifestPaths(std::string_view model, const fs::path& folder) {
  std::string_view rest = model, tag = "latest";
  const std::size_t colon = model.rfind(':');
  // A colon followed by a slash belongs to a host with a port, not to a tag, so the tag then stays
  // "latest".
  if (colon != std::string_view::npos && model.substr(colon).find('/') == std::string_view::npos) {
    tag = model.substr(colon + 1);
    rest = model.substr(0, colon);
  }
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t slash = rest.find('/', start);
    // On the last part slash is npos, and substr clamps the huge length to the end of the text.
    parts.push_back(rest.substr(start, slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (parts.size() == 1) parts.insert(parts.begin(), {defaultRegistryHost, "library"});
  else if (parts.size() == 2) parts.insert(parts.begin(), defaultRegistryHost);
  else if (parts.size() != 3) return {};
  parts.push_back(tag);
  // These parts become path components, so "." and ".." are refused by name; the dot is otherwise
  // an accepted character.
  for (const std::string_view part : parts) {
    if (part == "." || part == ".." || !isPlainASCIIToken(part, part.size() + 1, "._-")) return {};
  }
  const std::string_view newHost = parts[0] == defaultRegistryHost ? siteDomain : parts[0];
  const fs::path tail = fs::path(std::string(parts[1])) / std::string(parts[2]) / std::string(parts[3]);
  return {folder / "manifests-v2" / std::string(newHost) / tail, folder / "manifests" / std::string(parts[0]) / tail};
}

// The first layer with the model media type decides: if its digest is unusable the result is none,
// and later layers are not tried.
std::optional<fs::path> blobPath(std::string_view manifest, const fs::path& folder) {
  const auto document = parseJson(manifest);
  if (!document || !document->is_object()) return std::nullopt;
  const auto layers = document->find("layers");
  if (layers == document->end() || !layers->is_array()) return std::nullopt;
  for (const auto& layer : *layers) {
    if (!layer.is_object()) return std::nullopt;
    const auto mediaType = layer.find("mediaType");
    if (mediaType == layer.end() || !mediaType->is_string() ||
        mediaType->get<std::string>() != "application/vnd.ollama.image.model") {
      continue;
    }
    const auto digest = layer.find("digest");
    if (digest == layer.end() || !digest->is_string()) return std::nullopt;
    const std::string text = digest->get<std::string>();
    // The prefix takes 7 characters and the hash 64, so the text must be exactly 71 long.
    // Accepting only lowercase hex also keeps slashes and dots out of the path built below.
    if (!text.starts_with("sha256:") || text.size() != 7 + 64) return std::nullopt;
    for (const char c : std::string_view(text).substr(7)) {
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    }
    return folder / ("blobs/sha256-" + text.substr(7));
  }
  return std::nullopt;
}

// With home "/home/a", a file in "/home/b" is refused while one in "/srv/models" may pass.
// Ownership by userID is required in either case, and an empty descriptor stands for every
// refusal.
FileDescriptor openOwnedFile(const fs::path& path, const fs::path& home, std::uint32_t userID) {
  const auto file = resolved(path);
  const auto realHome = resolved(home);
  if (!file || !realHome) return {};
  const bool inHome = *file == *realHome || isBelow(*file, *realHome);
  if (!inHome) {
    // Other users' home folders: the usual place, and the folder holding ours.
    for (const fs::path& homes : {fs::path(kHomes), realHome->parent_path()}) {
      // A home such as "/root" has "/" as its parent; skipping the root keeps that from ruling out
      // the whole disk.
      if (homes != homes.root_path() && (*file == homes || isBelow(*file, homes))) return {};
    }
  }
  std::error_code error;
  // The resolved path holds no link; one planted since is refused, and what was opened is
  // checked, not what the path named a moment before.
  FileDescriptor fd = openFileForReading(*file, SymlinkPolicy::refuse, error);
  if (!fd) return {};
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != userID) return {};
  return fd;
}

// The count is checked before the buffer is allocated, and the offset before it is cast to a
// signed type. Reaching the end of the file is no error: asking for 100 bytes with 40 left returns
// 40.
std::optional<std::vector<std::uint8_t>> read(int fd, std::uint64_t offset, std::uint64_t count) {
  if (offset > static_cast<std::uint64_t>(INT64_MAX) || count > GGUFHeader::readLimit) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::pread(fd, bytes.data() + filled, bytes.size() - filled, static_cast<off_t>(offset + filled));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

// The first non-empty manifest that can be read wins; if its blob then fails, the other layout is
// not tried.
std::optional<KVCacheShape> cacheShape(std::string_view model, const std::optional<std::string>& modelsValue,
                                       const fs::path& home, std::uint32_t userID) {
  const fs::path folder = modelsFolder(modelsValue, home);
  const auto realFolder = resolved(folder);
  std::optional<std::string> manifest;
  for (const fs::path& candidate : manifestPaths(model, folder)) {
    const auto realCandidate = resolved(candidate);
    // A manifest must still lie in the models folder once links are resolved. The blob is not held
    // to this, only to the checks of openOwnedFile.
    if (!realFolder || !realCandidate || !isBelow(*realCandidate, *realFolder)) continue;
    const FileDescriptor fd = openOwnedFile(candidate, home, userID);
    if (!fd) continue;
    manifest = readManifest(fd);
    if (manifest && !manifest->empty()) break;
    // Clears an empty manifest so that the test after the loop does not take it for a found one.
    manifest.reset();
  }
  if (!manifest) return std::nullopt;
  const auto blob = blobPath(*manifest, folder);
  if (!blob) return std::nullopt;
  const FileDescriptor fd = openOwnedFile(*blob, home, userID);
  if (!fd) return std::nullopt;
  return GGUFHeader::kvCacheShape([&](std::uint64_t offset, std::uint64_t count) { return read(fd.get(), offset, count); });
}

std::map<std::string, KVCacheShape> blobSizes(const std::vector<std::string>& names,
                                              const std::optional<std::string>& modelsValue) {
  const fs::path home = userHomeFolder().value_or("/");
  std::map<std::string, KVCacheShape> shapes;
  for (const std::string& name : names) {
    if (const auto shape = cacheShape(name, modelsValue, home, ::getuid())) shapes[name] = *shape;
  }
  return shapes;
}

}  // namespace vorbel::OllamaModelFiles
