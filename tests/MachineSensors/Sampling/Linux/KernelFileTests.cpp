// A kept kernel file gives its whole text: a list of many records comes from the kernel a page
// or so per read, and every page counts.
#include "MachineSensors/Sampling/Linux/KernelFile.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "Support/FixtureTree.h"

namespace vorbel {
namespace {

using testing::FixtureTree;

// Pages mapped with alternating protection, so that the kernel lists each one on its own line of
// /proc/self/maps.
class SeparateMappings {
 public:
  explicit SeparateMappings(std::size_t count) : size_(count * pageSize()) {
    base_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    for (std::size_t page = 1; page < count; page += 2) ::mprotect(address(page), pageSize(), PROT_NONE);
  }
  ~SeparateMappings() { ::munmap(base_, size_); }
  SeparateMappings(const SeparateMappings&) = delete;
  SeparateMappings& operator=(const SeparateMappings&) = delete;

  bool valid() const { return base_ != MAP_FAILED; }
  char* address(std::size_t page) const { return static_cast<char*>(base_) + page * pageSize(); }
  // The start of a page as /proc/self/maps writes it.
  std::string listed(std::size_t page) const {
    char text[32];
    std::snprintf(text, sizeof text, "%lx-", reinterpret_cast<unsigned long>(address(page)));
    return text;
  }

 private:
  static std::size_t pageSize() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }
  std::size_t size_;
  void* base_;
};

TEST(KernelFileTest, ReadsEveryPageTheKernelGives) {
  // Some 600 lines of about 50 bytes: several pages of text, given a page or so per read.
  const SeparateMappings mappings(600);
  ASSERT_TRUE(mappings.valid());
  KernelFile maps("/proc/self/maps");
  for (int read = 0; read < 2; ++read) {  // the kept file is read again from its start
    const auto text = maps.read();
    ASSERT_TRUE(text);
    EXPECT_GT(text->size(), 20'000u);
    EXPECT_NE(text->find(mappings.listed(0)), std::string_view::npos);
    EXPECT_NE(text->find(mappings.listed(599)), std::string_view::npos);
  }
}

// Kept open or read once: a /proc/cpuinfo of 64 processors is already past 64 KiB. A text made
// in one go that fills the buffer is read on as well: only a read that leaves room ends it.
TEST(KernelFileTest, ReadsAFileToItsEndUpToFourMebibytes) {
  constexpr std::size_t cap = 4 << 20;
  FixtureTree tree;
  for (const std::size_t size : {std::size_t{0}, std::size_t{4095}, std::size_t{4096}, std::size_t{4097},
                                 std::size_t{70'000}, cap, cap + 1}) {
    tree.write("file", std::string(size, 'x'));
    KernelFile kept(tree.root() / "file");
    KernelFile keptWhole(tree.root() / "file", KernelFile::Text::whole);
    const auto keptText = kept.read();
    const auto keptWholeText = keptWhole.read();
    const auto onceText = readKernelText(tree.root() / "file");
    const std::optional<std::size_t> whole = size > cap ? std::nullopt : std::optional(size);
    EXPECT_EQ(keptText ? std::optional(keptText->size()) : std::nullopt, whole) << size << " kept open";
    EXPECT_EQ(keptWholeText ? std::optional(keptWholeText->size()) : std::nullopt, whole) << size << " made whole";
    EXPECT_EQ(onceText ? std::optional(onceText->size()) : std::nullopt, whole) << size << " read once";
  }
}

}  // namespace
}  // namespace vorbel
