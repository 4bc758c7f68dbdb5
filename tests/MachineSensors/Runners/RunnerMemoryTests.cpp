// The memory runners hold: the region walk over smaps, the merge of a runner's processes and
// the memory poller's rhythm.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>

#include "MachineSensors/Runners/Linux/Smaps.h"
#include "MachineSensors/Runners/RunnerMemoryPoller.h"
#include "PollerDriving.h"
#include "Support/FixtureTree.h"

namespace vorbel {
namespace {

using namespace std::chrono_literals;
using testing::awaitPause;
using testing::FixtureTree;
using testing::runPass;

// Builds one smaps entry: the heading, a few fields and a closing newline, so that entries can be
// joined into one text. Only Rss varies. Size and Pss hold other fixed numbers, so a parser that
// took the wrong field would give wrong totals.
std::string region(const std::string& heading, std::uint64_t rssKB) {
  return heading + "\nSize:               8192 kB\nRss:                " + std::to_string(rssKB) +
         " kB\nPss:                 100 kB\nVmFlags: rd mr mw me\n";
}

// The regions cover the rules one by one: what counts as a model file, what counts as GPU memory,
// and what is passed over. The tokenizer is no model file and idle.gguf has no resident page, so
// neither may show up in the result.
TEST(SmapsTests, CountsModelFilesByFileAndGPUMappings) {
  const std::string smaps =
      region("7f0000000000-7f0100000000 r--s 00000000 fd:01 1001                       /m/a/model.safetensors", 1024) +
      region("7f0100000000-7f0200000000 r--s 00000000 fd:01 1001                       /m/a/model.safetensors", 1024) +
      region("7f0200000000-7f0300000000 r--s 00000000 fd:01 2002                       /m/b/model.safetensors", 512) +
      region("7f0300000000-7f0400000000 r--s 00000000 08:02 1001                       /other disk/x.gguf (deleted)", 4) +
      region("7f0400000000-7f0500000000 r--p 00000000 fd:01 3003                       /m/tokenizer.json", 64) +
      region("7f0500000000-7f0600000000 r--p 00000000 fd:01 4004                       /m/idle.gguf", 0) +
      region("7f0600000000-7f0700000000 rw-s 10000000 00:05 77                         /dev/dri/renderD128", 2048) +
      region("7f0700000000-7f0800000000 rw-s 00000000 00:0f 78                         /dmabuf:", 16) +
      region("7f0800000000-7f0900000000 rw-p 00000000 00:00 0 ", 4096) +
      region("7ffd00000000-7ffd00100000 rw-p 00000000 00:00 0                          [stack]", 132);
  const auto reading = parseSmaps(smaps);
  ASSERT_TRUE(reading);
  EXPECT_FALSE(reading->denied);
  // The /dev/dri and /dmabuf: regions make up the GPU share: 2048 kB + 16 kB = 2064 kB, given in
  // bytes.
  EXPECT_EQ(reading->gpuBytes, (2048u + 16u) * 1024u);  // other anonymous memory counts nowhere
  // The key packs the device's major number into the upper 32 bits and its minor into the lower
  // ones, both hexadecimal in smaps, then the decimal inode: "fd:01 1001" becomes {0xfd << 32 | 1,
  // 1001}. The space in "/other disk" must not cut the path, and " (deleted)" is dropped from the
  // name.
  const std::map<MappedFileID, MappedModelFile> files{
      {{0xfdull << 32 | 1, 1001}, {"model.safetensors", 2048 * 1024}},  // two regions of one file add up
      {{0xfdull << 32 | 1, 2002}, {"model.safetensors", 512 * 1024}},   // same name, another file
      {{8ull << 32 | 2, 1001}, {"x.gguf", 4 * 1024}},                    // same inode, another disk
  };
  EXPECT_EQ(reading->files, files);

  // Text without a single region gives no reading at all, which callers can tell from a reading
  // that holds zero bytes.
  EXPECT_EQ(parseSmaps(""), std::nullopt);
  EXPECT_EQ(parseSmaps("Rss: 4 kB\n"), std::nullopt);  // a field without a region
  // The walk stops at its region limit with what it read.
  const auto limited = parseSmaps(smaps, 1);
  ASSERT_TRUE(limited);
  EXPECT_EQ(limited->files.size(), 1u);
  // The first region's 1024 kB alone; the second region of the same file would have made it 2048
  // kB.
  EXPECT_EQ(limited->files.begin()->second.residentBytes, 1024u * 1024u);
}

TEST(SmapsTests, ReadsInPiecesAsTheFileStreams) {
  const std::string smaps = region("7f0000000000-7f0100000000 r--s 00000000 fd:01 1001 /m/q.gguf", 10) +
                            region("7f0100000000-7f0200000000 rw-s 00000000 00:05 77 /dev/dri/card0", 3);
  SmapsParser parser;
  // Seven bytes at a time split headings, field names and numbers, so the parser has to keep an
  // unfinished line from one feed to the next. At the end substr shortens the last piece by
  // itself.
  for (std::size_t at = 0; at < smaps.size(); at += 7) parser.feed(std::string_view(smaps).substr(at, 7));
  EXPECT_EQ(parser.finish(), parseSmaps(smaps));
}

TEST(SmapsTests, ARefusedReadCannotSeeAndAMissingProcessGivesNothing) {
  FixtureTree tree;
  // The temporary tree stands in for the file system root, and the reader looks for
  // proc/<pid>/smaps below it.
  tree.write("proc/42/smaps", region("7f00-7f01 r--s 00000000 fd:01 9 /m/q.gguf", 8));
  tree.write("proc/43/smaps", "");
  const auto read = readMappedRegions(42, tree.root());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->files.begin()->second, (MappedModelFile{"q.gguf", 8 * 1024}));
  EXPECT_EQ(readMappedRegions(44, tree.root()), std::nullopt);
  // An smaps file that exists but is empty ends like a missing one: no reading, and no refusal
  // either.
  EXPECT_EQ(readMappedRegions(43, tree.root()), std::nullopt);
  std::filesystem::permissions(tree.root() / "proc/42/smaps", std::filesystem::perms::none);
  if (::geteuid() != 0) {  // root reads anything
    // A refusal is a reading of its own with denied set, not nullopt. The merge of a runner's
    // processes relies on that difference.
    EXPECT_EQ(readMappedRegions(42, tree.root()), RegionReading{.denied = true});
  }
}

// Runs against the real /proc of the test process, so the parser meets the kernel's own format.
// The capitals in the file name show that the extension matches in either case while the name
// keeps its spelling.
TEST(SmapsTests, SeesAModelFileThisProcessMaps) {
  FixtureTree tree;
  const std::filesystem::path path = tree.root() / "Tiny-Model.GGUF";
  const std::size_t size = 64 * 4096;
  // The temporary stream closes at the end of this statement, which flushes the data before the
  // file is opened and mapped.
  std::ofstream(path) << std::string(size, 'w');
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  // Touch every page so that all of it is resident.
  volatile char sum = 0;
  // One read per 4096 bytes faults each page in. The volatile sum keeps the compiler from dropping
  // the loop, without which Rss could fall short of the file's size.
  for (std::size_t at = 0; at < size; at += 4096) sum = sum + static_cast<const char*>(mapped)[at];
  // Has to come before munmap, since the region leaves smaps with the mapping. The result is
  // checked only after the cleanup, so a failed check leaks nothing.
  const auto reading = readMappedRegions(::getpid());
  ::munmap(mapped, size);
  ::close(fd);
  ASSERT_TRUE(reading);
  std::vector<MappedModelFile> files;
  // Device and inode depend on the machine, so only the names and sizes are compared.
  for (const auto& entry : reading->files) files.push_back(entry.second);
  EXPECT_EQ(files, (std::vector<MappedModelFile>{{"Tiny-Model.GGUF", size}}));
}

// Region readings by pid, owners by pid, and the pids read.
struct FakeRegions {
  // The poller calls the two functions on its own thread while the test takes the list of reads.
  // The tests fill the maps before a poller exists.
  std::mutex mutex;
  std::map<std::int32_t, std::optional<RegionReading>> readings;
  std::map<std::int32_t, std::uint32_t> owners;
  std::vector<std::int32_t> read;

  // The function keeps a pointer to this object, which must therefore outlive any poller using it.
  // A pid without an entry has no owner, like a process that has ended.
  RunnerMemoryTarget::Owners ownersFunction() {
    return [this](std::int32_t pid) -> std::optional<ProcessOwner> {
      std::lock_guard lock(mutex);
      const auto found = owners.find(pid);
      return found == owners.end() ? std::nullopt : std::optional(ProcessOwner{{found->second, found->second}, 1});
    };
  }
  RunnerMemoryTarget::ReadRegions readFunction() {
    return [this](std::int32_t pid) {
      std::lock_guard lock(mutex);
      // Noted before the answer is looked up, so a read that gives nothing is counted too.
      read.push_back(pid);
      return readings.contains(pid) ? readings[pid] : std::nullopt;
    };
  }
  std::vector<std::int32_t> takeRead() {
    std::lock_guard lock(mutex);
    // Empties the list as it hands it out, so each call shows just the reads since the one before.
    return std::exchange(read, {});
  }
};

// The excluded uids are given outright, so no lookup function is needed; the poller test passes a
// lookup and no set instead.
ProcessFilter filterExcluding(std::uint32_t uid) { return {{"studio"}, nullptr, std::set<std::uint32_t>{uid}}; }

RegionReading regions(std::uint64_t gpu, std::map<MappedFileID, MappedModelFile> files) {
  return {false, gpu, std::move(files)};
}

TEST(RunnerMemoryTargetTests, MergesTheProcessesOfARunner) {
  FakeRegions fake;
  const std::uint64_t gib = 1ull << 30;
  fake.readings[1] = regions(100, {{{1, 10}, {"big.gguf", 3 * gib}}, {{1, 11}, {"b.gguf", 5}}, {{1, 12}, {"a.gguf", 5}}});
  fake.readings[2] = regions(50, {{{1, 10}, {"big.gguf", 4 * gib}}});
  fake.readings[3] = RegionReading{.denied = true};
  fake.readings[5] = regions(7, {});
  // Pid 4 has an owner but no reading, as if it ended between the two steps. Pid 5 has a reading,
  // but its owner is the excluded uid 777.
  fake.owners = {{1, 501}, {2, 501}, {3, 501}, {4, 501}, {5, 777}};
  const auto read = [&](std::set<std::int32_t> pids) {
    return RunnerMemoryTarget{RunnerKind::llamaServer, 1, std::move(pids)}.readMemory(filterExcluding(777), fake.ownersFunction(),
                                                                                    fake.readFunction());
  };
  const auto held = read({2, 1, 4});  // 4 has ended
  ASSERT_TRUE(held && held->heldMemory());
  EXPECT_EQ(held->heldMemory()->gpuBytes, 150u);
  // Both processes map file {1, 10}, so the larger figure counts: 4 GiB, not the sum of 7. GPU
  // bytes do add up, 100 + 50. Files run from largest to smallest, and equal sizes go by name,
  // a.gguf before b.gguf.
  EXPECT_EQ(held->heldMemory()->files,
            (std::vector<MappedModelFile>{{"big.gguf", 4 * gib}, {"a.gguf", 5}, {"b.gguf", 5}}));
  EXPECT_EQ(read({1, 3}), RunnerMemory::cannotSee());  // one refusal spoils the target
  EXPECT_EQ(read({4}), std::nullopt);                   // nothing left to read
  EXPECT_EQ(read({5}), std::nullopt);                   // an excluded account's process is never read
  EXPECT_EQ((RunnerMemoryTarget{RunnerKind::ollama, 0, {1}}.readMemory(ProcessFilter{{"studio"}, nullptr, std::nullopt},
                                                                         fake.ownersFunction(), fake.readFunction())),
            std::nullopt);  // excluded accounts unknown: nothing is read
}

TEST(RunnerMemoryPollerTests, ReadsOnChangesAndEveryThirtySeconds) {
  FakeClock clock;
  FakeRegions fake;
  fake.readings[1] = regions(4096, {});
  fake.owners = {{1, 501}, {2, 501}};
  std::atomic<bool> accountsKnown = false;
  // A failed lookup leaves the excluded accounts unknown, and then nothing may be read. NotFound
  // is an answer: there is no such account to exclude.
  ProcessFilter filter{{"studio"}, [&](const std::string&) -> ProcessFilter::LookupResult {
                         if (!accountsKnown) return ProcessFilter::Failed{EIO};
                         return ProcessFilter::NotFound{};
                       }, std::nullopt};
  RunnerMemoryPoller poller(clock, filter, fake.ownersFunction(), fake.readFunction());
  // Waits for the first pass, on no targets, to reach its pause. Otherwise the first advance of
  // the clock could come before the poller sleeps.
  ASSERT_TRUE(awaitPause(clock, 0, {5s}));
  const RunnerMemoryTarget target{RunnerKind::llamaServer, 1, {1}};
  poller.setTargets({target});
  ASSERT_TRUE(runPass(clock, 5s, {5s}));
  EXPECT_TRUE(fake.takeRead().empty());  // the accounts could not be looked up yet
  EXPECT_TRUE(poller.currentMemory().empty());
  accountsKnown = true;  // looked up again before the next reading
  poller.setTargets({target, RunnerMemoryTarget{RunnerKind::lmStudio, 2, {2}}});
  ASSERT_TRUE(runPass(clock, 5s, {5s}));
  EXPECT_EQ(fake.takeRead(), (std::vector<std::int32_t>{1, 2}));
  // Pid 2 was asked but gave no reading, so its target is missing from the map instead of standing
  // there with empty memory.
  EXPECT_EQ(poller.currentMemory(), (std::map<RunnerMemoryTarget, RunnerMemory>{
                                        {target, RunnerMemory::held({4096, {}})}}));
  // Unchanged targets: the wakes in between read nothing; 30 s after the reading, all again.
  for (int wake = 1; wake <= 5; ++wake) {
    ASSERT_TRUE(runPass(clock, 5s, {5s}));
    EXPECT_TRUE(fake.takeRead().empty()) << wake;
  }
  // The sixth wake since the last reading: 6 x 5 s = 30 s, so the unchanged targets are due again.
  ASSERT_TRUE(runPass(clock, 5s, {5s}));
  EXPECT_EQ(fake.takeRead(), (std::vector<std::int32_t>{1, 2}));

  // The answers of targets no longer listed are not handed out.
  poller.setTargets({RunnerMemoryTarget{RunnerKind::lmStudio, 2, {2}}});
  // Takes effect without another pass, because answers are matched against the current targets
  // when they are handed out.
  EXPECT_TRUE(poller.currentMemory().empty());
}

TEST(RunnerMemoryPollerTests, AnAnswerIsHandedOutForLessThan65Seconds) {
  FakeClock clock;
  FakeRegions fake;
  fake.readings[1] = regions(1, {});
  fake.owners = {{1, 501}};
  // A wake far apart, so that the answer ages without a new reading.
  RunnerMemoryPoller poller(clock, filterExcluding(777), fake.ownersFunction(), fake.readFunction(), {30s, 100s});
  ASSERT_TRUE(awaitPause(clock, 0, {100s}));
  poller.setTargets({RunnerMemoryTarget{RunnerKind::omlx, 1, {1}}});
  ASSERT_TRUE(runPass(clock, 100s, {100s}));
  // Less than the 100 s pause, so the poller stays asleep and the answer from the pass at 100 s
  // just grows older.
  clock.advance(64s);
  EXPECT_EQ(poller.currentMemory().size(), 1u);
  // 64 s + 1 s = 65 s, the first age at which the answer is withheld.
  clock.advance(1s);
  EXPECT_TRUE(poller.currentMemory().empty());
}

}  // namespace
}  // namespace vorbel
