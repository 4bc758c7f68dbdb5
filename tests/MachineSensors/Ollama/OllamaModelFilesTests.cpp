/*
 * Tests how an Ollama model name leads to the shape of the model's KV cache through files alone:
 * the name gives manifest paths, the manifest gives a blob path, and the blob's GGUF header gives
 * the shape. The path tests work on plain strings. The later ones fill a throwaway home folder
 * through ModelsHome, ask it for the shape, and pin which layout wins and which files are refused
 * for their place, owner or kind.
 */
#include "MachineSensors/Ollama/OllamaModelFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "MachineSensors/Sampling/FixtureTree.h"

namespace vorbel {
namespace {

namespace fs = std::filesystem;
using testing::FixtureTree;

// The value is trimmed first, so blanks alone count as unset. A tilde means home when it stands
// alone or before a slash; relative values and "~other/..." fall back to the default folder.
TEST(OllamaModelFilesPaths, TheModelsFolder) {
  const fs::path home = "/home/me";
  const std::vector<std::pair<std::optional<std::string>, fs::path>> cases{
      {std::nullopt, "/home/me/.ollama/models"},
      {" \t ", "/home/me/.ollama/models"},
      {"  ~/models\t", "/home/me/models"},
      {"~", "/home/me"},
      {"models", "/home/me/.ollama/models"},
      {"~other/models", "/home/me/.ollama/models"},
      {"/srv/ollama", "/srv/ollama"},
  };
  for (const auto& [value, folder] : cases) {
    EXPECT_EQ(OllamaModelFiles::modelsFolder(value, home), folder) << value.value_or("(unset)");
  }
}

TEST(OllamaModelFilesPaths, ManifestsOfAName) {
  const fs::path f = "/m";
  // The order is part of the check: manifests-v2 comes before the older folder. The default host
  // has a different folder name in each layout, while a host given in the name, such as hf.co,
  // stays the same in both.
  const auto both = [&](std::string newHost, std::string oldHost, std::string rest) {
    return std::vector<fs::path>{f / "manifests-v2" / newHost / rest, f / "manifests" / oldHost / rest};
  };
  // Missing parts are filled in, so "llama3" becomes library/llama3/latest. A name with a bad part
  // gives an empty list, not an error; that also keeps ".." from steering the path out of the
  // manifests folder.
  const std::vector<std::pair<std::string, std::vector<fs::path>>> cases{
      {"llama3", both("ollama.com", "registry.ollama.ai", "library/llama3/latest")},
      {"llama3:8b", both("ollama.com", "registry.ollama.ai", "library/llama3/8b")},
      {"user/model:q4", both("ollama.com", "registry.ollama.ai", "user/model/q4")},
      {"hf.co/org/model:Q4_K_M", both("hf.co", "hf.co", "org/model/Q4_K_M")},
      {"a/b/c/d", {}},
      {"a//b", {}},
      {"../model", {}},
      {"model:..", {}},
      {"my model", {}},
      {"model+x", {}},
      {"host:5000/ns/model", {}},  // the ":" belongs to the host, which may not hold one
      {"model:", {}},
      {"", {}},
  };
  for (const auto& [name, paths] : cases) EXPECT_EQ(OllamaModelFiles::manifestPaths(name, f), paths) << name;
}

TEST(OllamaModelFilesPaths, TheBlobAManifestNames) {
  const std::string digest(64, 'c');
  const auto manifest = [](std::string layers) { return R"({"schemaVersion":2,"layers":)" + layers + "}"; };
  // The layer is chosen by media type, not position: the first case passes over the template layer
  // with the 'a' digest. Uppercase digits, 63 digits, an md5 prefix and broken JSON all give
  // nothing.
  const std::vector<std::pair<std::string, std::optional<fs::path>>> cases{
      {manifest(R"([{"mediaType":"application/vnd.ollama.image.template","digest":"sha256:)" + std::string(64, 'a') +
                R"("},{"mediaType":"application/vnd.ollama.image.model","digest":"sha256:)" + digest + R"("}])"),
       fs::path("/m/blobs/sha256-" + digest)},
      {manifest(R"([{"mediaType":"application/vnd.ollama.image.model","digest":"sha256:)" + std::string(64, 'C') + R"("}])"),
       std::nullopt},
      {manifest(R"([{"mediaType":"application/vnd.ollama.image.model","digest":"sha256:)" + std::string(63, 'c') + R"("}])"),
       std::nullopt},
      {manifest(R"([{"mediaType":"application/vnd.ollama.image.model","digest":"md5:)" + digest + R"("}])"), std::nullopt},
      {manifest(R"([{"mediaType":"application/vnd.ollama.image.model"}])"), std::nullopt},
      {manifest("[]"), std::nullopt},
      {R"({"config":{}})", std::nullopt},
      {"{", std::nullopt},
  };
  for (const auto& [text, path] : cases) EXPECT_EQ(OllamaModelFiles::blobPath(text, "/m"), path) << text;
}

// A GGUF header with the given layer count (heads and width fixed).
std::string ggufHeader(std::uint32_t blocks) {
  std::string bytes;
  // GGUF numbers are stored least significant byte first, and shifting writes that order on a
  // machine of either byte order.
  const auto little = [&](std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
  };
  const auto string = [&](std::string_view text) {
    little(text.size(), 8);
    bytes += text;
  };
  const auto uint32Pair = [&](std::string_view key, std::uint32_t value) {
    string(key);
    // 4 is GGUF's type code for a uint32 value; the 8 written after the architecture key below is
    // the code for a string.
    little(4, 4);
    little(value, 4);
  };
  bytes += "GGUF";
  little(3, 4);
  little(7, 8);
  // The count of key-value pairs must match what follows: the architecture and four numbers.
  little(5, 8);
  string("general.architecture");
  little(8, 4);
  string("llama");
  uint32Pair("llama.block_count", blocks);
  uint32Pair("llama.attention.head_count", 32);
  uint32Pair("llama.attention.head_count_kv", 8);
  uint32Pair("llama.embedding_length", 4096);
  return bytes;
}

// A home folder with Ollama's models folder in it.
struct ModelsHome {
  ModelsHome() { tree.folder("home/me/.ollama/models/blobs"); }
  fs::path home() const { return tree.root() / "home/me"; }
  fs::path models() const { return home() / ".ollama/models"; }
  std::string digest(char c) const { return std::string(64, c); }

  void blob(char c, std::uint32_t blocks) {
    tree.write("home/me/.ollama/models/blobs/sha256-" + digest(c), ggufHeader(blocks));
  }
  void manifest(const std::string& layout, const std::string& host, char blobDigit) {
    tree.write("home/me/.ollama/models/" + layout + "/" + host + "/library/llama3/latest",
               R"({"layers":[{"mediaType":"application/vnd.ollama.image.model","digest":"sha256:)" +
                   digest(blobDigit) + R"("}]})");
  }
  // The fixture files belong to the user running the test, so passing getuid() satisfies the owner
  // check unless a test changes the owner.
  std::optional<KVCacheShape> shape(const std::optional<std::string>& modelsValue = std::nullopt) const {
    return OllamaModelFiles::cacheShape("llama3", modelsValue, home(), ::getuid());
  }
  FixtureTree tree;
};

// Each head is 4096 / 32 = 128 wide, so 8 KV heads take 1024, keys and values together 2048, and
// 32 layers 65,536. Half the layers give half of that.
const KVCacheShape k32Layers{65'536}, k16Layers{32'768};

TEST(OllamaModelFiles, ReadsTheShapeFromTheModelBlob) {
  ModelsHome files;
  files.blob('a', 32);
  files.manifest("manifests", "registry.ollama.ai", 'a');
  EXPECT_EQ(files.shape(), k32Layers);
  // The blob exists, but the tag 8b has no manifest leading to it.
  EXPECT_EQ(OllamaModelFiles::cacheShape("llama3:8b", std::nullopt, files.home(), ::getuid()), std::nullopt);

  files.blob('b', 16);
  files.manifest("manifests-v2", "ollama.com", 'b');
  EXPECT_EQ(files.shape(), k16Layers);  // the new layout wins

  files.tree.write("home/me/.ollama/models/manifests-v2/ollama.com/library/llama3/latest", "");
  EXPECT_EQ(files.shape(), k32Layers);  // an empty manifest counts as unreadable
}

TEST(OllamaModelFiles, AModelsFolderThatIsALinkWorks) {
  ModelsHome files;
  files.blob('a', 32);
  files.manifest("manifests", "registry.ollama.ai", 'a');
  // Here the models folder itself is the link, which is accepted, unlike a link inside it that
  // leads out.
  fs::create_directory_symlink(files.models(), files.tree.root() / "linked");
  EXPECT_EQ(files.shape((files.tree.root() / "linked").string()), k32Layers);
}

TEST(OllamaModelFiles, RefusesFilesOutsideTheirPlaceOrNotTheUsers) {
  {  // a manifest that links out of the models folder
    ModelsHome files;
    files.blob('a', 32);
    // The manifest is valid and names an existing blob, so its place is the one reason left to
    // refuse it.
    files.tree.write("elsewhere/latest", R"({"layers":[{"mediaType":"application/vnd.ollama.image.model","digest":"sha256:)" +
                                             files.digest('a') + R"("}]})");
    fs::create_directories(files.models() / "manifests/registry.ollama.ai/library/llama3");
    fs::create_symlink(files.tree.root() / "elsewhere/latest",
                       files.models() / "manifests/registry.ollama.ai/library/llama3/latest");
    EXPECT_EQ(files.shape(), std::nullopt);
  }
  {  // a manifest of another account
    ModelsHome files;
    files.blob('a', 32);
    files.manifest("manifests", "registry.ollama.ai", 'a');
    const fs::path manifest = files.models() / "manifests/registry.ollama.ai/library/llama3/latest";
    // Giving a file to another uid takes privilege on Linux, and the test stops here if the call
    // is refused. A group of -1 leaves the group as it is.
    ASSERT_EQ(::chown(manifest.c_str(), ::getuid() + 4242, static_cast<gid_t>(-1)), 0);
    EXPECT_EQ(files.shape(), std::nullopt);
  }
  {  // a blob that is not a regular file
    ModelsHome files;
    files.manifest("manifests", "registry.ollama.ai", 'a');
    fs::create_directories(files.models() / ("blobs/sha256-" + files.digest('a')));
    EXPECT_EQ(files.shape(), std::nullopt);
  }
  ModelsHome files;
  files.tree.write("home/other/secret", "x");
  // Both files belong to the user, so the folder passed as the second argument decides: home/other
  // lies outside home/me.
  EXPECT_FALSE(OllamaModelFiles::openOwnedFile(files.tree.root() / "home/other/secret", files.home(), ::getuid()));
  files.tree.write("home/me/mine", "x");
  EXPECT_TRUE(OllamaModelFiles::openOwnedFile(files.tree.root() / "home/me/mine", files.home(), ::getuid()));
}

}  // namespace
}  // namespace vorbel
