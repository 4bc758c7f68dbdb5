/*
 * Checks two ways of turning a folder of recorder files into a comparison, using real files in
 * temporary folders. The import reads the folder once, skips files it cannot use and enforces
 * limits on counts and sizes. The follower is opened once and then refreshed repeatedly: it picks
 * up appended text, reports running requests as progress and finished ones as measured runs, and
 * fails when files it has read change under it. The tests steer it through file contents,
 * modification times, the wall time given to each refresh and a fake clock.
 */
#include "ZidedezUzar/LocalAI/RecorderFolder.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "Platform/Base/FakeClock.h"
#include "Platform/Base/TempFolder.h"
#include "RecordingFixture.h"
#include "ZidedezUzar/LocalAI/RecordedComparison.h"

namespace vorbel {
namespace {

using testing::Recording;
using testing::TempFolder;
namespace fs = std::filesystem;

// Replaces the file by default and appends when given the app mode. The stream is a temporary that
// closes at the end of the statement, so the text is on disk before the next refresh or load looks
// at it.
void write(const fs::path& path, const std::string& text, std::ios::openmode mode = std::ios::trunc) {
  std::ofstream(path, std::ios::binary | std::ios::out | mode) << text;
}

// A recording started `minute` minutes after 10:00.
Recording recordingAt(int minute) {
  Recording recording;
  // The minute is padded to two digits, so 1 gives 10:01, as the start time format needs. Only
  // values from 0 to 59 make a valid time.
  recording.start["startTime"] = fmt::format("2024-05-01T10:{:02}:00Z", minute);
  return recording;
}

RecordedRequestFailure importError(RecordedImportError error) { return RecordedRequestFailure(error); }

// Of the ten entries, two are good recordings, four are counted as skipped, and the version 1
// file, the upper-case extension, the hidden file and the text file are left out without being
// counted.
TEST(RecorderImport, ReadsCompleteRequestsAndSkipsBrokenFiles) {
  TempFolder folder;
  write(folder / "a.jsonl", recordingAt(1).text());
  write(folder / "b.jsonl", recordingAt(0).text());
  write(folder / "broken.jsonl", "{\"type\":\"start\"}\n");
  write(folder / "big.jsonl", std::string(2'000'001, '\n'));
  write(folder / "v1.jsonl", "{\"type\":\"start\",\"formatVersion\":1}\n{\"type\":\"end\",\"sampleCount\":0}\n");
  write(folder / "upper.JSONL", "junk");
  write(folder / ".hidden.jsonl", "junk");
  write(folder / "notes.txt", "junk");
  fs::create_directory(folder / "folder.jsonl");
  // Following this link would read the same recording twice and give three runs.
  fs::create_symlink(folder / "a.jsonl", folder / "link.jsonl");

  const auto comparison = RecordedComparison::load(folder.path(), true);
  ASSERT_TRUE(comparison);
  ASSERT_EQ(comparison->runs.size(), 2u);
  // The runs are ordered by start time, not by file name: b.jsonl began at 10:00 and comes before
  // a.jsonl, which began at 10:01.
  EXPECT_EQ(comparison->runs[0].start, WallTime(std::chrono::seconds(1'714'557'600)));
  // broken, too big, the folder and the link.
  EXPECT_EQ(comparison->skippedFiles, 4);
  EXPECT_FALSE(comparison->confirmed == false);
}

TEST(RecorderImport, FolderLevelFailures) {
  TempFolder onlyVersion1;
  write(onlyVersion1 / "v1.jsonl", "{\"type\":\"start\",\"formatVersion\":1}\n{\"type\":\"end\",\"sampleCount\":0}\n");
  // The version 1 file is readable but holds no request, which is a different failure from a
  // folder that cannot be opened.
  EXPECT_EQ(RecordedComparison::load(onlyVersion1.path(), true).error(), importError(RecordedImportError::noRequests));
  EXPECT_EQ(RecordedComparison::load(onlyVersion1 / "missing", true).error(), importError(RecordedImportError::invalid));

  std::stop_source stop;
  stop.request_stop();
  EXPECT_TRUE(std::holds_alternative<CancellationError>(
      RecordedComparison::load(onlyVersion1.path(), true, stop.get_token()).error()));

  // A link to a folder is followed by the import.
  TempFolder linked;
  write(linked / "a.jsonl", recordingAt(0).text());
  // The link sits inside the first folder but leads to the second, so a successful load proves
  // that the recording behind it was found.
  fs::create_symlink(linked.path(), onlyVersion1 / "link");
  EXPECT_TRUE(RecordedComparison::load(onlyVersion1 / "link", true));
}

TEST(RecorderImport, CountAndSizeLimits) {
  TempFolder full;
  for (int i = 0; i < 512; ++i) write(full / fmt::format("{:03}.jsonl", i), "");
  // Hidden files do not count towards the limit. The folder holds 522 files at this point, of
  // which 512 count, and one more visible file tips it over.
  for (int i = 0; i < 10; ++i) write(full / fmt::format(".{}.jsonl", i), "");
  // 512 recorder files (all empty, so skipped) are allowed; the import then finds no request.
  EXPECT_EQ(RecordedComparison::load(full.path(), true).error(), importError(RecordedImportError::noRequests));
  write(full / "512.jsonl", "");
  EXPECT_EQ(RecordedComparison::load(full.path(), true).error(), importError(RecordedImportError::tooLarge));

  TempFolder crowded;
  // None of these are recorder files, so this is a separate limit on the number of entries in the
  // folder.
  for (int i = 0; i < 4097; ++i) write(crowded / fmt::format("{}.txt", i), "");
  EXPECT_EQ(RecordedComparison::load(crowded.path(), true).error(), importError(RecordedImportError::tooLarge));

  TempFolder heavy;  // nine files of 1,900,000 bytes pass 16,000,000 in all
  // Eight files add up to 15,200,000 bytes and the ninth brings the total to 17,100,000. Each
  // stays below the size at which a single file is refused, so the total is what fails.
  for (int i = 0; i < 9; ++i) {
    const std::string text = recordingAt(i).text();
    // The padding is made of LFs because empty lines are ignored, which keeps every file a valid
    // recording at its larger size.
    write(heavy / fmt::format("{}.jsonl", i), text + std::string(1'900'000 - text.size(), '\n'));
  }
  EXPECT_EQ(RecordedComparison::load(heavy.path(), true).error(), importError(RecordedImportError::tooLarge));
}

class RecorderFollower : public ::testing::Test {
 protected:
  // Counts from 10:00:00, the start time of recordingAt(0), so at(5) is five seconds into that
  // recording.
  WallTime at(int second) const { return WallTime(std::chrono::seconds(1'714'557'600 + second)); }

  // Opens a follower on the shared folder and clock. A failed open is recorded as a test failure
  // and gives null.
  std::unique_ptr<RecorderFolder> follow() {
    auto follower = RecorderFolder::open(folder.path(), clock);
    EXPECT_TRUE(follower);
    return follower ? std::move(*follower) : nullptr;
  }

  // Sets a file's modification time, whole seconds.
  void touch(const std::string& name, WallTime when) {
    const auto time = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
    // The first entry is the access time and the second the modification time. Setting it by hand
    // lets a test decide how long ago a file was written, whatever the real time is.
    const timespec times[2] = {{time, 0}, {time, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (folder / name).c_str(), times, 0), 0);
  }

  TempFolder folder;
  // Handed to each follower when it is opened. Tests advance it separately from the wall times
  // they pass to refresh.
  FakeClock clock;
};

TEST_F(RecorderFollower, ReadsAppendedLinesAndReportsProgress) {
  const Recording recording = recordingAt(0);
  const std::vector<nlohmann::json> rows = recording.rows();
  // Only the start and request rows are written, so the request is running with nothing visible
  // yet, and the progress has no time to first output.
  write(folder / "a.jsonl", Recording::join({rows[0], rows[1]}));
  touch("a.jsonl", at(5));
  auto follower = follow();

  auto first = follower->refresh(at(6));
  ASSERT_TRUE(first && *first);
  EXPECT_EQ((*first)->measured, std::nullopt);
  ASSERT_EQ((*first)->active.size(), 1u);
  EXPECT_EQ((*first)->active[0], (RecorderFolder::Progress{std::nullopt, false, at(0)}));
  // Nothing new: nothing to report.
  auto second = follower->refresh(at(6));
  ASSERT_TRUE(second);
  // An empty optional means that nothing changed. It is a success, not a failure.
  EXPECT_EQ(*second, std::nullopt);

  // A line written in two pieces waits for its LF.
  const std::string visible = rows[2].dump();
  // The first ten bytes form no complete line. The refresh must accept that and keep them until
  // the rest arrives, instead of trying to decode a fragment.
  write(folder / "a.jsonl", visible.substr(0, 10), std::ios::app);
  touch("a.jsonl", at(7));
  ASSERT_TRUE(follower->refresh(at(7)));
  write(folder / "a.jsonl", visible.substr(10) + "\n", std::ios::app);
  touch("a.jsonl", at(8));
  auto third = follower->refresh(at(8));
  ASSERT_TRUE(third && *third);
  // The 500 is the time from the request to the first visible output: 1500 minus 1000.
  EXPECT_EQ((*third)->active, (std::vector<RecorderFolder::Progress>{{500, false, at(0)}}));

  // Writes the remaining rows, from the samples to the end row. The request then moves from the
  // active list to the measured runs.
  write(folder / "a.jsonl", Recording::join(std::vector<nlohmann::json>(rows.begin() + 3, rows.end())), std::ios::app);
  touch("a.jsonl", at(12));
  auto done = follower->refresh(at(12));
  ASSERT_TRUE(done && *done);
  ASSERT_TRUE((*done)->measured);
  EXPECT_EQ((*done)->measured->runs.size(), 1u);
  EXPECT_TRUE((*done)->measured->confirmed);
  EXPECT_TRUE((*done)->active.empty());
}

// A file that grows piece by piece, cut anywhere (inside a line, inside a character), ends in
// the same request as one whole read of the finished file, and as a new follower's first pass.
TEST_F(RecorderFollower, AGrownFileGivesWhatAWholeReadGives) {
  Recording recording = recordingAt(0);
  // These characters take two and three bytes in UTF-8, so a cut between pieces can fall inside
  // one.
  recording.start["chip"] = "M3 Max \u00e9\u4e2d";
  recording.samples.clear();
  for (int i = 0; i < 40; ++i) {
    // The times run from 900 to 12600 ms in steps of 300. The first lies before the request at
    // 1000, so the follower must drop it just as the whole read does. The optional keys below
    // appear at different intervals, so the samples carry varying sets of fields.
    nlohmann::json sample = {{"type", "sample"}, {"elapsedMs", 900 + i * 300}, {"lowPowerMode", false}};
    if (i % 3 == 0) sample["gpuClockMHz"] = 1200.5 + i;
    if (i % 4 == 0) sample["thermalPressure"] = i % 8 ? "fair" : "nominal";
    if (i % 5 == 0) sample["memoryPressureLevel"] = nullptr;
    if (i % 7 == 0) sample["swapWriteBytesPerSecond"] = i * 4096;
    sample["future"] = {{"nested", {1, 2, 3}}};
    recording.samples.push_back(sample);
  }
  // Has to equal the number of sample rows, or the whole file would be invalid.
  recording.end["sampleCount"] = 40;
  const std::string text = recording.text();
  const auto whole = RecordedRequest::read(text);
  ASSERT_TRUE(whole && *whole);

  write(folder / "a.jsonl", "");
  auto grown = follow();
  std::optional<RecordedComparison> measured;
  int second = 1;
  // Each pass appends up to 37 bytes and refreshes one second later. Most cuts fall inside a line,
  // and the final piece may be shorter.
  for (std::size_t cut = 0; cut < text.size(); cut += 37) {
    write(folder / "a.jsonl", text.substr(cut, 37), std::ios::app);
    touch("a.jsonl", at(second));
    auto update = grown->refresh(at(second++));
    ASSERT_TRUE(update) << "cut at " << cut;
    // Many passes report nothing or only progress, so the latest measured comparison is kept for
    // the checks after the loop.
    if (*update && (*update)->measured) measured = (*update)->measured;
  }
  ASSERT_TRUE(measured);
  ASSERT_EQ(measured->runs.size(), 1u);
  RecordedRequest followed = measured->runs[0];
  // The session ID is new for every read, so it is copied over before the two requests are
  // compared field by field.
  followed.sessionID = (*whole)->sessionID;
  EXPECT_EQ(followed, **whole);

  const auto fresh = follow()->refresh(at(second));
  ASSERT_TRUE(fresh && *fresh && (*fresh)->measured);
  ASSERT_EQ((*fresh)->measured->runs.size(), 1u);
  RecordedRequest read = (*fresh)->measured->runs[0];
  read.sessionID = (*whole)->sessionID;
  EXPECT_EQ(read, **whole);
}

TEST_F(RecorderFollower, CountsInterruptedRequests) {
  write(folder / "done.jsonl", recordingAt(1).text());
  const std::vector<nlohmann::json> rows = recordingAt(0).rows();
  write(folder / "stuck.jsonl", Recording::join({rows[0], rows[1]}));
  auto follower = follow();
  auto update = follower->refresh(at(70));
  ASSERT_TRUE(update && *update && (*update)->measured);
  // The stuck file has no completion or end row and is counted as skipped rather than failing the
  // refresh. The one finished run has no partner, hence the unpaired trend.
  EXPECT_EQ((*update)->measured->skippedFiles, 1);
  EXPECT_EQ((*update)->measured->trends, std::vector<RecordedComparison::Trend>{RecordedComparison::Trend::unpaired});
}

TEST_F(RecorderFollower, QuietFilesAreReadEveryTenSeconds) {
  const std::vector<nlohmann::json> rows = recordingAt(0).rows();
  write(folder / "a.jsonl", Recording::join({rows[0], rows[1]}));
  touch("a.jsonl", at(0));
  auto follower = follow();
  // The file was last written 40 seconds before this refresh, beyond the 30 seconds after which a
  // request no longer counts as active.
  auto quiet = follower->refresh(at(40));
  ASSERT_TRUE(quiet && *quiet);
  EXPECT_TRUE((*quiet)->active.empty());  // not written for 30 s

  write(folder / "a.jsonl", rows[2].dump() + "\n", std::ios::app);
  touch("a.jsonl", at(41));
  // The file has new text and a new modification time, but the fake clock has not moved since the
  // last read, so the quiet file is left alone.
  EXPECT_EQ(*follower->refresh(at(41)), std::nullopt);  // not due yet
  clock.advance(std::chrono::seconds(10));
  auto woken = follower->refresh(at(51));
  ASSERT_TRUE(woken && *woken);
  EXPECT_EQ((*woken)->active, (std::vector<RecorderFolder::Progress>{{500, false, at(0)}}));
}

// Each case lets one refresh succeed, so that the follower has something to hold the folder
// against, then makes a change it cannot reconcile with what it has read. The next refresh must
// fail instead of reporting a mixed result.
TEST_F(RecorderFollower, StopsWhenFilesOrTheFolderChangeUnderIt) {
  struct Case {
    const char* name;
    std::function<void(TempFolder&)> change;
    RecordedRequestFailure expected;
  };
  const Case cases[] = {
      {"rewritten shorter", [](TempFolder& f) { write(f / "a.jsonl", "{}"); }, importError(RecordedImportError::invalid)},
      {"replaced", [](TempFolder& f) {
         write(f / "replacement.tmp", recordingAt(0).text());  // a new inode while the old one lives
         fs::rename(f / "replacement.tmp", f / "a.jsonl");
       }, importError(RecordedImportError::invalid)},
      {"finished file removed", [](TempFolder& f) { fs::remove(f / "done.jsonl"); }, importError(RecordedImportError::invalid)},
      {"finished file grew", [](TempFolder& f) {
         write(f / "done.jsonl", "\n", std::ios::app);
         write(f / "new.jsonl", "");  // a scan happens only when the folder changes
       }, importError(RecordedImportError::invalid)},
      {"oversized", [](TempFolder& f) { write(f / "a.jsonl", std::string(2'000'001, ' '), std::ios::app); },
       importError(RecordedImportError::tooLarge)},
      {"folder swapped for a link", [](TempFolder& f) {
         // The path still leads to the same files with the same contents, yet the refresh has to
         // fail because the folder itself is no longer what was opened.
         fs::rename(f.path(), f.path().string() + "-moved");
         fs::create_symlink(f.path().string() + "-moved", f.path());
       }, importError(RecordedImportError::invalid)},
      {"bad line", [](TempFolder& f) { write(f / "a.jsonl", "[]\n", std::ios::app); },
       RecordedRequestFailure(JsonDecodeError{})},
  };
  for (const Case& c : cases) {
    TempFolder scratch;
    write(scratch / "done.jsonl", recordingAt(1).text());
    write(scratch / "a.jsonl", Recording::join({recordingAt(0).start}));
    auto follower = RecorderFolder::open(scratch.path(), clock);
    ASSERT_TRUE(follower) << c.name;
    ASSERT_TRUE((*follower)->refresh(at(10))) << c.name;
    c.change(scratch);
    const auto result = (*follower)->refresh(at(11));
    ASSERT_FALSE(result) << c.name;
    // Only the kind of failure is compared here, since the expected decoding error is an empty
    // placeholder. Import errors are compared in full below.
    EXPECT_EQ(result.error().index(), c.expected.index()) << c.name;
    if (std::holds_alternative<RecordedImportError>(c.expected)) {
      EXPECT_EQ(result.error(), c.expected) << c.name;
    }
    if (fs::is_symlink(scratch.path())) {
      // The link has to go first, because a folder cannot be renamed onto it. Removing it leaves
      // the target alone, and scratch has a real folder at its path again before it is destroyed.
      fs::remove(scratch.path());
      fs::rename(scratch.path().string() + "-moved", scratch.path());
    }
  }
}

TEST_F(RecorderFollower, ByteAfterTheLastLineOfAFinishedFileIsInvalid) {
  // The extra LF comes after the end row. A single read of a whole text accepts trailing empty
  // lines, but the follower treats a finished file as closed and refuses even this byte.
  write(folder / "a.jsonl", recordingAt(0).text() + "\n");
  auto follower = follow();
  EXPECT_EQ(follower->refresh(at(10)).error(), importError(RecordedImportError::invalid));
}

// The follower is stricter than the import: it refuses a link to a folder, while the import
// follows one.
TEST_F(RecorderFollower, OpeningRefusesLinksAndMissingFolders) {
  fs::create_directory(folder / "real");
  fs::create_symlink(folder / "real", folder / "link");
  EXPECT_EQ(RecorderFolder::open(folder / "link", clock).error(), importError(RecordedImportError::invalid));
  EXPECT_EQ(RecorderFolder::open(folder / "missing", clock).error(), importError(RecordedImportError::invalid));
}

}  // namespace
}  // namespace vorbel
