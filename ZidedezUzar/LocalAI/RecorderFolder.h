#pragma once
// Follows a recorder folder while the recorder still writes into it: each refresh reads only the
// bytes appended since the last one, and reports requests under way and, when the set of finished
// requests changed, a new comparison.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "Platform/Base/Clock.h"
#include "Platform/Base/Expected.h"
#include "Platform/Base/FileDescriptor.h"
#include "Platform/Base/WallTime.h"
#include "ZidedezUzar/LocalAI/RecordedComparison.h"
#include "ZidedezUzar/LocalAI/RecordedRequestStream.h"

namespace vorbel {

class RecorderFolder {
 public:
  // One request under way.
  struct Progress {
    std::optional<std::int64_t> visibleWaitMs;  // first visible output minus request, once it came
    bool completing = false;                    // the completion row has arrived
    WallTime start;

    bool operator==(const Progress&) const = default;
  };

  struct Update {
    std::optional<RecordedComparison> measured;  // none when the finished requests did not change
    std::vector<Progress> active;                // oldest first
  };

  using Failure = RecordedRequestFailure;

  // Opens the folder without following a link; reads nothing yet. `continuousClock` times the
  // checks of quiet files.
  static Expected<std::unique_ptr<RecorderFolder>, Failure> open(const std::filesystem::path& folder,
                                                                const Clock& continuousClock);

  // None when nothing shown has changed. After a failure the follower must be dropped.
  Expected<std::optional<Update>, Failure> refresh(WallTime now, std::stop_token stop = {});

 private:
  struct File {
    std::int64_t offset = 0;
    std::string pending;  // the start of an unfinished line
    RecordedRequestStream stream;
    std::optional<ino_t> identity;
    std::int64_t modification = std::numeric_limits<std::int64_t>::min();  // whole seconds since 1970
    Instant nextCheck;
  };
  struct DirectoryTime {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    bool operator==(const DirectoryTime&) const = default;
  };
  using Result = Expected<void, Failure>;

  RecorderFolder(FileDescriptor descriptor, std::filesystem::path folder, const Clock& clock);

  Expected<DirectoryTime, Failure> checkFolder() const;
  Result scan(const std::stop_token& stop);
  Result readAppended(const std::string& name, File& file, const std::stop_token& stop);
  std::vector<Progress> activeList(double nowSeconds) const;
  std::int64_t interruptedCount() const;
  std::vector<RecordedRequest> finishedRequests() const;

  FileDescriptor descriptor_;
  std::filesystem::path folder_;
  const Clock& clock_;
  std::map<std::string, File> files_;
  std::optional<DirectoryTime> directoryTime_;
  std::set<std::string> unfinished_;
  std::optional<std::vector<Progress>> lastActive_;
  double latestFinish_ = -1e300;  // seconds since 1970; the distant past
  std::int64_t lastInterrupted_ = 0;
  std::int64_t totalBytes_ = 0;
  bool finishedChanged_ = false;
};

}  // namespace vorbel
