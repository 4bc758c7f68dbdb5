// Letting go of clean file pages: the program's code and read-only font mappings leave the
// resident set and read the same afterwards; a font mapping the process wrote to keeps its bytes.
#include "Platform/Base/FreedMemory.h"

#include "TempFolder.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace vorbel {
namespace {

using testing::TempFolder;

TEST(FreedMemory, ReadOnlyFontMappingsAreTold) {
  struct Case {
    const char* line;
    bool font;
  };
  // A match needs a read-only, non-executable mapping of a font file. The extension counts in
  // either case and after a path with spaces; a writable mapping of the same font is turned down,
  // since it may hold changed bytes.
  const Case cases[] = {
      {"7f1c2a000000-7f1c2a040000 r--p 00000000 08:01 1311 /usr/share/fonts/opentype/inter/Inter-Bold.otf", true},
      {"7f1c2a000000-7f1c2a040000 r--s 00000000 08:01 1311 /usr/share/fonts/truetype/My Face.TTF", true},
      {"7f1c2a000000-7f1c2a040000 r--p 00000000 08:01 1311 /usr/share/fonts/truetype/noto/NotoSansCJK.ttc", true},
      {"7f1c2a000000-7f1c2a040000 rw-p 00000000 08:01 1311 /usr/share/fonts/opentype/inter/Inter-Bold.otf", false},
      {"7f1c2a000000-7f1c2a040000 r-xp 00000000 08:01 1311 /usr/lib/x86_64-linux-gnu/libfreetype.so.6", false},
      {"7f1c2a000000-7f1c2a040000 r--p 00000000 08:01 1311 /home/me/.cache/fontconfig/abc-le64.cache-8", false},
      {"55d0c0000000-55d0c0021000 rw-p 00000000 00:00 0    [heap]", false},
      {"7f1c2a000000-7f1c2a040000 r--p 00000000 00:00 0", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isReadOnlyFontMapping(c.line), c.font) << c.line;
}

TEST(FreedMemory, ATracedProcessIsTold) {
  struct Case {
    const char* status;
    bool traced;
  };
  // Any nonzero TracerPid counts as traced, even on a last line with no newline. A missing field
  // or an empty status counts as not traced.
  const Case cases[] = {
      {"Name:\tvorbel\nState:\tS (sleeping)\nTracerPid:\t0\nUid:\t1000\n", false},
      {"Name:\tvorbel\nTracerPid:\t4242\nUid:\t1000\n", true},
      {"TracerPid:\t17", true},
      {"Name:\tvorbel\n", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isTracedStatus(c.status), c.traced) << c.status;
}

// The resident size of the mapping holding `at`, from /proc/self/smaps.
std::uint64_t residentKiB(const void* at) {
  const auto address = reinterpret_cast<std::uintptr_t>(at);
  std::ifstream smaps("/proc/self/smaps");
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    // A header line starts with a hexadecimal range such as 7f1c2a000000-7f1c2a040000, with the
    // end exclusive. Field lines like "Rss:" fail this parse and belong to the last header seen,
    // so inside is set anew at each header.
    std::uintptr_t start = 0, end = 0;
    const auto dash = line.find('-');
    const auto space = line.find(' ');
    if (dash != std::string::npos && space != std::string::npos && dash < space &&
        std::from_chars(line.data(), line.data() + dash, start, 16).ec == std::errc() &&
        std::from_chars(line.data() + dash + 1, line.data() + space, end, 16).ec == std::errc()) {
      inside = start <= address && address < end;
    } else if (inside && line.rfind("Rss:", 0) == 0) {
      // stoull skips the padding after "Rss:" and stops before the unit.
      return std::stoull(line.substr(4));
    }
  }
  // Zero also results when no mapping holds the address, not only when nothing is resident.
  return 0;
}

struct MappedFile {
  MappedFile(const std::string& path, std::size_t size, int protection) : size(size) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    // MAP_PRIVATE allows a writable mapping from a read-only descriptor and keeps writes out of
    // the file. The mapping outlives the descriptor, which can be closed at once.
    bytes = static_cast<char*>(::mmap(nullptr, size, protection, MAP_PRIVATE, fd, 0));
    ::close(fd);
  }
  ~MappedFile() { ::munmap(bytes, size); }
  std::size_t size;
  char* bytes;
};

TEST(FreedMemory, CleanFilePagesLeaveTheProcessAndReadTheSame) {
  TempFolder folder;
  constexpr std::size_t size = 256 * 1024;
  std::string pattern(size, '\0');
  // i * 7 alone repeats every 256 bytes and would make all 4096-byte pages alike. Adding i / 4096
  // shifts each page by one, so byte 0 is 0 but byte 4096 is 1, and a page read back from the
  // wrong offset would show.
  for (std::size_t i = 0; i < size; ++i) pattern[i] = static_cast<char>(i * 7 + i / 4096);
  // Each temporary stream closes at the end of its statement, so the bytes are written before the
  // files are mapped.
  for (const char* name : {"Face.otf", "Changed.ttf"}) std::ofstream(folder / name, std::ios::binary) << pattern;

  MappedFile face((folder / "Face.otf").string(), size, PROT_READ);
  MappedFile changed((folder / "Changed.ttf").string(), size, PROT_READ | PROT_WRITE);
  ASSERT_NE(face.bytes, MAP_FAILED);
  ASSERT_NE(changed.bytes, MAP_FAILED);
  // Comparing also reads every page in, which the resident size check below relies on.
  ASSERT_EQ(std::memcmp(face.bytes, pattern.data(), size), 0);
  // Every page becomes a private copy that differs from the file. Dropping one would bring back
  // the pattern in place of 'x'.
  std::memset(changed.bytes, 'x', size);
  const std::uint64_t codeBefore = residentKiB(reinterpret_cast<const void*>(&residentKiB));
  ASSERT_GE(residentKiB(face.bytes), size / 1024);

  releaseCleanFilePages();

  // Measure before the memcmp below, which faults the pages in again.
  EXPECT_EQ(residentKiB(face.bytes), 0u) << "the font's pages";
  // Only a decrease can be expected here, because measuring runs code from this same mapping and
  // brings some of its pages back.
  EXPECT_LT(residentKiB(reinterpret_cast<const void*>(&residentKiB)), codeBefore) << "code run once";
  EXPECT_EQ(std::memcmp(face.bytes, pattern.data(), size), 0) << "read again from the file";
  EXPECT_EQ(std::string(changed.bytes, size), std::string(size, 'x')) << "a written mapping is kept";
}

}  // namespace
}  // namespace vorbel
