#pragma once
// The limits and the folder listing shared by the recorder folder import and the follower.
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "Platform/Base/Expected.h"
#include "ZidedezUzar/LocalAI/RecordedRequestFailure.h"

namespace vorbel::RecorderDirectory {

inline constexpr std::int64_t maxEntries = 4096;   // every entry but "." and "..", hidden ones too
inline constexpr std::int64_t maxFiles = 512;      // recorder files
inline constexpr std::int64_t maxFileBytes = 2'000'000;
inline constexpr std::int64_t maxTotalBytes = 16'000'000;
inline constexpr std::int64_t readChunkBytes = 65'536;

using Result = Expected<void, RecordedRequestFailure>;

// Not hidden, and ending in ".jsonl" in exactly these letters.
bool isRecorderFileName(std::string_view name);

// Hands every recorder file name of the open folder `folder` to `each`, in listing order, and stops
// at the first failure, its own or `each`'s.
Result listRecorderFiles(int folder, const std::stop_token& stop, const std::function<Result(const std::string&)>& each);

}  // namespace vorbel::RecorderDirectory
