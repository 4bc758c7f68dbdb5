#pragma once
// A throw-away folder: a stand-in for / with just the /proc and /sys files a test needs, or any
// scratch folder.
// Files are rewritten in place, so readers that keep them open see the new text.
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>

namespace vorbel::testing {

class FixtureTree {
 public:
  FixtureTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorbel-fixture-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
  }
  ~FixtureTree() {
    std::error_code error;
    std::filesystem::remove_all(root_, error);
  }
  FixtureTree(const FixtureTree&) = delete;
  FixtureTree& operator=(const FixtureTree&) = delete;

  const std::filesystem::path& root() const { return root_; }

  FixtureTree& write(const std::string& path, const std::string& text) {
    const std::filesystem::path file = root_ / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::trunc) << text;
    return *this;
  }
  FixtureTree& write(std::initializer_list<std::pair<std::string, std::string>> files) {
    for (const auto& [path, text] : files) write(path, text);
    return *this;
  }
  FixtureTree& folder(const std::string& path) {
    std::filesystem::create_directories(root_ / path);
    return *this;
  }

 private:
  std::filesystem::path root_;
};

}  // namespace vorbel::testing
