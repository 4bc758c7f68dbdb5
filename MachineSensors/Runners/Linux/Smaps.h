#pragma once
// The region walk of one process on Linux: /proc/PID/smaps, read as it streams, region by
// region, up to a limit. Model files count by the resident bytes of their mappings; memory
// shared with the GPU is what the process maps of the GPU drivers' devices and of dma-bufs.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "MachineSensors/Runners/MappedRegions.h"

namespace vorbel {

class SmapsParser {
 public:
  static constexpr std::size_t standardMaxRegions = 200'000;

  explicit SmapsParser(std::size_t maxRegions = standardMaxRegions) : maxRegions_(maxRegions) {}

  // Takes the next piece of the text; false once the region limit is reached (read no more).
  bool feed(std::string_view text);
  // What was read; none when no region was seen.
  std::optional<RegionReading> finish();

 private:
  bool line(std::string_view text);

  std::size_t maxRegions_;
  std::size_t regions_ = 0;
  bool full_ = false;
  std::string pending_;
  RegionReading reading_;
  // The region the next field lines belong to.
  std::optional<MappedFileID> file_;
  bool gpu_ = false;
};

// Whether a mapping's path is memory the process shares with the GPU.
bool isGPUSharedMapping(std::string_view path);

// The whole text at once (tests and the fuzz target).
std::optional<RegionReading> parseSmaps(std::string_view text,
                                        std::size_t maxRegions = SmapsParser::standardMaxRegions);

// The walk of a live process: a read, `denied` when the system refuses to show the regions,
// none when the process has ended or nothing could be read.
std::optional<RegionReading> readMappedRegions(std::int32_t pid, const std::filesystem::path& root = "/");

}  // namespace vorbel
