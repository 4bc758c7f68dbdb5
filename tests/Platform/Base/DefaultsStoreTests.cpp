#include "Platform/Base/DefaultsStore.h"

#include "Platform/Base/FakeClock.h"
#include "Platform/Base/FileLock.h"
#include "Platform/Base/Log.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

namespace vorbel {
namespace {

using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;
using Json = nlohmann::json;

constexpr const char* kDomain = "com.kelmora.vorbel";
constexpr const char* kLegacy = "com.kelmora.vorbel-set";

class DefaultsStoreTest : public ::testing::Test {
 protected:
  std::filesystem::path fileOf(const char* domain = kDomain) const {
    return temp / (std::string(domain) + ".json");
  }
  DefaultsStore open(const char* domain = kDomain) const {
    return DefaultsStore(domain, temp.path());
  }
  Json onDisk(const char* domain = kDomain) const { return Json::parse(readBytes(fileOf(domain))); }

  TempFolder temp;
};

TEST_F(DefaultsStoreTest, KindsStayApartAcrossAReopen) {
  {
    DefaultsStore store = open();
    store.set("flag", true);
    store.set("count", 1);
    store.set("ratio", 2.0);
    store.set("name", "Vorbel");
    store.set("ports", Json::array({11434, 8080}));
    store.set("layout", Json{{"tiles", Json::array({Json{{"id", "cpu"}, {"wide", false}}})}});
  }
  DefaultsStore store = open();

  EXPECT_EQ(store.boolValue("flag"), true);
  EXPECT_EQ(store.integer("flag"), std::nullopt);  // a Boolean is not an integer
  EXPECT_EQ(store.doubleValue("flag"), std::nullopt);

  EXPECT_EQ(store.integer("count"), 1);
  EXPECT_EQ(store.boolValue("count"), std::nullopt);  // 1 is not a Boolean
  EXPECT_EQ(store.doubleValue("count"), 1.0);         // any number reads as a double

  EXPECT_TRUE(store.object("ratio")->is_number_float());  // 2.0 stays a double
  EXPECT_EQ(store.doubleValue("ratio"), 2.0);
  EXPECT_EQ(store.integer("ratio"), std::nullopt);

  EXPECT_EQ(store.string("name"), "Vorbel");
  EXPECT_EQ(store.string("count"), std::nullopt);
  EXPECT_EQ(store.array("ports"), (DefaultsStore::Array{11434, 8080}));
  EXPECT_EQ(store.dictionary("ports"), std::nullopt);
  EXPECT_EQ(store.dictionary("layout")->at("tiles")[0]["wide"], false);
  EXPECT_EQ(store.array("layout"), std::nullopt);

  EXPECT_EQ(store.object("missing"), std::nullopt);
  EXPECT_EQ(store.boolValue("missing"), std::nullopt);
}

TEST_F(DefaultsStoreTest, IntegersKeepTheirFullRange) {
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  {
    DefaultsStore store = open();
    store.set("min", kMin);
    store.set("max", kMax);
  }
  writeBytes(temp / "big.json", R"({"tooBig": 18446744073709551615})");
  DefaultsStore store = open();
  EXPECT_EQ(store.integer("min"), kMin);
  EXPECT_EQ(store.integer("max"), kMax);
  EXPECT_EQ(open("big").integer("tooBig"), std::nullopt);
}

TEST_F(DefaultsStoreTest, EveryChangeIsWrittenAtOncePrivately) {
  DefaultsStore store("d", temp / "config" / "vorbel");
  EXPECT_FALSE(store.set("watchesOllama", false));
  EXPECT_EQ(Json::parse(readBytes(store.filePath())), (Json{{"watchesOllama", false}}));
  EXPECT_EQ(testing::permissions(store.filePath()), 0600u);
  EXPECT_EQ(testing::permissions(temp / "config" / "vorbel"), 0700u);

  EXPECT_FALSE(store.set("watchesOllama", Json()));  // null removes
  EXPECT_EQ(Json::parse(readBytes(store.filePath())), Json::object());
  EXPECT_EQ(store.object("watchesOllama"), std::nullopt);
}

// Several keys changed together cost the file one write; a removal of a key not stored is no
// change, and a value the file cannot hold refuses them all.
TEST_F(DefaultsStoreTest, KeysSetTogetherAreWrittenInOneWrite) {
  DefaultsStore store = open();
  store.set("menuBarStyle", "numbers");
  int writes = 0;
  store.setWriteCallForTesting([&writes](int fd, const void* data, std::size_t size) {
    ++writes;
    return ::write(fd, data, size);
  });
  EXPECT_FALSE(store.setAll({{"menuBarLayout", "[]"}, {"menuBarStyle", nullptr}, {"firstRunPending", true}}));
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(onDisk(), (Json{{"menuBarLayout", "[]"}, {"firstRunPending", true}}));

  EXPECT_FALSE(store.setAll({{"menuBarStyle", nullptr}}));
  EXPECT_EQ(writes, 1);

  LogCapture capture;
  EXPECT_EQ(store.setAll({{"menuBarLayout", "[1]"}, {"ratio", std::nan("")}}), std::errc::invalid_argument);
  EXPECT_TRUE(capture.contains("defaults", "ratio"));
  EXPECT_EQ(store.string("menuBarLayout"), "[]");
  EXPECT_EQ(writes, 1);
}

TEST_F(DefaultsStoreTest, RegisteredDefaultsAnswerButAreNeverWritten) {
  DefaultsStore store = open();
  store.registerDefaults({{"alertsHotChip", true}, {"fitTightAbove", 80}});
  EXPECT_EQ(store.boolValue("alertsHotChip"), true);
  EXPECT_FALSE(std::filesystem::exists(fileOf()));

  store.set("alertsHotChip", false);
  store.remove("fitTightAbove");  // a registered default is not a stored value
  EXPECT_EQ(store.boolValue("alertsHotChip"), false);
  EXPECT_EQ(store.integer("fitTightAbove"), 80);
  EXPECT_EQ(onDisk(), (Json{{"alertsHotChip", false}}));

  store.remove("alertsHotChip");
  EXPECT_EQ(store.boolValue("alertsHotChip"), true);
  EXPECT_EQ(onDisk(), Json::object());
}

TEST_F(DefaultsStoreTest, RemovingAMissingKeyWritesNothing) {
  DefaultsStore store = open();
  EXPECT_FALSE(store.remove("menuBarStyle"));
  EXPECT_FALSE(std::filesystem::exists(fileOf()));
}

TEST_F(DefaultsStoreTest, ValuesTheFileCannotHoldAreRefused) {
  DefaultsStore store = open();
  store.set("ratio", 1.5);
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  for (const Json& bad : {Json(nan), Json::array({1, Json{{"deep", inf}}}), Json("\xff\xfe")}) {
    LogCapture capture;
    EXPECT_EQ(store.set("ratio", bad), std::errc::invalid_argument);
    EXPECT_TRUE(capture.contains("defaults", "ratio"));
  }
  EXPECT_EQ(store.doubleValue("ratio"), 1.5);
  EXPECT_EQ(onDisk(), (Json{{"ratio", 1.5}}));
}

TEST_F(DefaultsStoreTest, ADamagedFileIsSetAsideNotEmptied) {
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {
      {"unparsable", R"({"alertsHotChip": tru)"},
      {"an array", "[1, 2]"},
      {"a number", "42"},
      {"empty", ""},
      {"not UTF-8", "{\"name\": \"\xff\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(fileOf().string() + ".bad", "an older damaged copy");
    writeBytes(fileOf(), c.content);
    LogCapture capture;
    DefaultsStore store = open();

    EXPECT_EQ(store.object("alertsHotChip"), std::nullopt);
    EXPECT_EQ(readBytes(fileOf().string() + ".bad"), c.content);
    EXPECT_FALSE(std::filesystem::exists(fileOf()));
    EXPECT_TRUE(capture.contains("defaults", "damaged"));

    // The store works afresh; the set-aside copy stays.
    EXPECT_FALSE(store.set("alertsHotChip", true));
    EXPECT_EQ(onDisk(), (Json{{"alertsHotChip", true}}));
    EXPECT_EQ(readBytes(fileOf().string() + ".bad"), c.content);
    std::filesystem::remove(fileOf());
  }
}

// As dotfile managers leave it: the settings file is a relative link into another folder. The
// settings are read through it, and changes replace the file it leads to, so the link stays.
TEST_F(DefaultsStoreTest, ASymbolicLinkToAFileIsReadAndWrittenThrough) {
  std::filesystem::create_directories(temp / "dotfiles" / "vorbel");
  const auto target = temp / "dotfiles" / "vorbel" / "com.kelmora.vorbel.json";
  writeBytes(target, R"({"alertsHotChip": false})");
  std::filesystem::create_directory(temp / "config");
  const auto link = temp / "config" / "com.kelmora.vorbel.json";
  std::filesystem::create_symlink("../dotfiles/vorbel/com.kelmora.vorbel.json", link);
  LogCapture capture;
  {
    DefaultsStore store(kDomain, temp / "config");
    EXPECT_EQ(store.boolValue("alertsHotChip"), false);
    EXPECT_FALSE(store.set("sharesUsage", true));
    EXPECT_EQ(store.filePath(), target);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Json::parse(readBytes(target)),
            (Json{{"alertsHotChip", false}, {"sharesUsage", true}}));
  EXPECT_EQ(testing::permissions(target), 0600u);
  const std::vector<std::string> onlyTheSettings{"com.kelmora.vorbel.json"};
  EXPECT_EQ(TempFolder::entriesOf(temp / "config"), onlyTheSettings);
  EXPECT_EQ(TempFolder::entriesOf(temp / "dotfiles" / "vorbel"), onlyTheSettings);
  EXPECT_EQ(DefaultsStore(kDomain, temp / "config").boolValue("sharesUsage"), true);
  EXPECT_TRUE(capture.lines().empty());

  // Removing the settings removes the link, never the user's own file it leads to.
  DefaultsStore store(kDomain, temp / "config");
  EXPECT_FALSE(store.removeDomain());
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
  EXPECT_TRUE(std::filesystem::exists(target));
  EXPECT_FALSE(store.set("sharesUsage", false));
  EXPECT_FALSE(std::filesystem::is_symlink(link)) << "later changes go to a file of the store's own";
  EXPECT_EQ(Json::parse(readBytes(target)), (Json{{"alertsHotChip", false}, {"sharesUsage", true}}));
}

// A link to a damaged file: the file is set aside beside itself, and the link leads to the new one.
TEST_F(DefaultsStoreTest, ADamagedFileBehindALinkIsSetAsideInItsOwnFolder) {
  std::filesystem::create_directory(temp / "dotfiles");
  writeBytes(temp / "dotfiles" / "settings.json", "{\"alertsHotChip\": tru");
  std::filesystem::create_symlink(temp / "dotfiles" / "settings.json", fileOf());
  LogCapture capture;
  DefaultsStore store = open();
  EXPECT_TRUE(capture.contains("defaults", "damaged"));
  EXPECT_EQ(readBytes(temp / "dotfiles" / "settings.json.bad"), "{\"alertsHotChip\": tru");
  EXPECT_FALSE(store.set("alertsHotChip", true));
  EXPECT_TRUE(std::filesystem::is_symlink(fileOf()));
  EXPECT_EQ(onDisk(), (Json{{"alertsHotChip", true}}));
}

// A link that leads to no regular file is not followed, not called damaged and not moved: the
// defaults apply and changes wait in memory, so nothing is written where it leads.
TEST_F(DefaultsStoreTest, ALinkToNoFileIsLeftAloneAndChangesWait) {
  struct Case {
    const char* name;
    const char* target;
    const char* reason;
  };
  std::filesystem::create_directory(temp / "folder");
  for (const Case& c : {Case{"dangling", "gone.json", "which does not exist"},
                        Case{"to a folder", "folder", "which is not a file"},
                        Case{"a loop", "com.kelmora.vorbel.json", "cannot be followed"}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::create_symlink(c.target, fileOf());
    LogCapture capture;
    DefaultsStore store = open();
    EXPECT_TRUE(capture.contains("defaults", "is a symbolic link"));
    EXPECT_TRUE(capture.contains("defaults", c.reason));
    EXPECT_FALSE(capture.contains("defaults", "damaged"));
    EXPECT_EQ(store.set("sharesUsage", false), std::errc::io_error);
    EXPECT_EQ(store.boolValue("sharesUsage"), false);  // kept until it can be saved
    EXPECT_TRUE(std::filesystem::is_symlink(fileOf()));
    EXPECT_EQ(temp.entries(), (std::vector<std::string>{"com.kelmora.vorbel.json", "folder"}));
    EXPECT_TRUE(std::filesystem::is_empty(temp / "folder"));
    std::filesystem::remove(fileOf());
  }
}

// One number too large for a double is a value of the wrong type for its key: the other values
// read as stored, and the file is not set aside.
TEST_F(DefaultsStoreTest, ANumberTooLargeForADoubleIsOnlyAWrongTypedValue) {
  writeBytes(fileOf(), R"({"fitTightAbove": 1e400, "alertsHotChip": false, "ports": [8080, -1E+400]})");
  LogCapture capture;
  DefaultsStore store = open();
  EXPECT_EQ(store.doubleValue("fitTightAbove"), std::nullopt);
  EXPECT_EQ(store.integer("fitTightAbove"), std::nullopt);
  EXPECT_EQ(store.boolValue("alertsHotChip"), false);
  EXPECT_EQ(store.array("ports"), (Json::array({8080, "-1E+400"})));
  EXPECT_FALSE(std::filesystem::exists(fileOf().string() + ".bad"));
  EXPECT_FALSE(capture.contains("defaults", "damaged"));
  EXPECT_FALSE(store.set("sharesUsage", true));
  EXPECT_EQ(onDisk()["alertsHotChip"], false);
}

// A complaint about a damaged file quotes its bytes escaped, so the log never carries them raw.
TEST_F(DefaultsStoreTest, TheBytesOfADamagedFileAreLoggedEscaped) {
  writeBytes(fileOf(), "{\"a\": \"red\xff\"}");
  LogCapture capture;
  DefaultsStore store = open();
  ASSERT_TRUE(capture.contains("defaults", "damaged"));
  for (const LogLine& line : capture.lines()) {
    EXPECT_EQ(line.message.find('\xff'), std::string::npos) << line.message;
  }
}

TEST_F(DefaultsStoreTest, AnInterruptedSaveLeavesNothingBehindOnTheNextStart) {
  writeBytes(temp / ("." + fileOf().filename().string() + ".tmp-Ab3xY9"), "{\"half\":");
  const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
  ::utimensat(AT_FDCWD, (temp / ("." + fileOf().filename().string() + ".tmp-Ab3xY9")).c_str(), times, 0);
  DefaultsStore store = open();
  EXPECT_TRUE(temp.entries().empty());
}

TEST_F(DefaultsStoreTest, AnUnreadableFileIsLoggedAndNeverOverwritten) {
  // A folder where the file should be cannot be read, even by root.
  std::filesystem::create_directory(fileOf());
  writeBytes(fileOf() / "keep", "x");
  LogCapture capture;
  DefaultsStore store = open();
  EXPECT_TRUE(capture.contains("defaults", "Could not read"));

  EXPECT_TRUE(store.set("sharesUsage", false));
  EXPECT_EQ(store.boolValue("sharesUsage"), false);  // kept for this session
  EXPECT_TRUE(store.removeDomain());
  EXPECT_FALSE(store.copyDomainIfEmpty(kLegacy));
  EXPECT_EQ(readBytes(fileOf() / "keep"), "x");
  EXPECT_FALSE(std::filesystem::exists(fileOf().string() + ".bad"));
}

TEST_F(DefaultsStoreTest, AFailedSaveIsLoggedAndKeepsTheChangeInMemory) {
  writeBytes(temp / "blocker", "a file where the folder should be");
  LogCapture capture;
  DefaultsStore store("d", temp / "blocker" / "vorbel");
  EXPECT_EQ(store.set("welcomeShown", true), std::errc::not_a_directory);
  EXPECT_TRUE(capture.contains("defaults", "Could not save"));
  EXPECT_EQ(store.boolValue("welcomeShown"), true);
}

TEST_F(DefaultsStoreTest, ATornWriteLeavesTheOldFile) {
  DefaultsStore store = open();
  store.set("detailChartSize", 120);
  const std::string before = readBytes(fileOf());

  store.setWriteCallForTesting([](int fd, const void* data, std::size_t size) -> ssize_t {
    if (size < 8) {
      errno = EIO;
      return -1;
    }
    return ::write(fd, data, size / 2);
  });
  EXPECT_EQ(store.set("detailChartSize", 140), std::errc::io_error);
  EXPECT_EQ(readBytes(fileOf()), before);
  EXPECT_EQ(temp.entries(), std::vector<std::string>{"com.kelmora.vorbel.json"});
  EXPECT_EQ(open().integer("detailChartSize"), 120);
}

// Two copies of the app of one user (a local and a remote session) on one settings file.
TEST_F(DefaultsStoreTest, TwoCopiesOnOneFileKeepEachOthersChanges) {
  DefaultsStore first = open();
  DefaultsStore second = open();
  first.set("labelMode", "icons");
  second.set("temperatureUnit", "fahrenheit");
  first.set("labelMode", "words");
  EXPECT_EQ(onDisk(), (Json{{"labelMode", "words"}, {"temperatureUnit", "fahrenheit"}}));
  EXPECT_EQ(first.string("temperatureUnit"), "fahrenheit");  // taken in on writing

  // A removal by one copy stays removed; the later change of a key wins.
  second.remove("labelMode");
  first.set("temperatureUnit", "celsius");
  EXPECT_EQ(onDisk(), (Json{{"temperatureUnit", "celsius"}}));
  EXPECT_EQ(first.string("labelMode"), std::nullopt);
  second.set("alertsHotChip", true);
  EXPECT_EQ(onDisk(), (Json{{"alertsHotChip", true}, {"temperatureUnit", "celsius"}}));
}

// A sync tool or an editor may remove the file for a moment: the next change writes every
// setting the store holds, not only itself.
TEST_F(DefaultsStoreTest, AFileRemovedWhileRunningIsWrittenAgainWhole) {
  writeBytes(fileOf(), R"({"welcomeShown": true, "userMarker": "keep-me", "labelMode": "icons"})");
  DefaultsStore store = open();
  store.set("temperatureUnit", "celsius");
  store.remove("labelMode");
  std::filesystem::remove(fileOf());
  EXPECT_FALSE(store.set("alertsHotChip", false));
  EXPECT_EQ(onDisk(), (Json{{"alertsHotChip", false},
                            {"temperatureUnit", "celsius"},
                            {"userMarker", "keep-me"},
                            {"welcomeShown", true}}));
}

// As the app does when the file changes on disk: one copy takes in what the other saved, and
// its own writes, or a file gone or damaged for a moment, change nothing.
TEST_F(DefaultsStoreTest, ChangesTheOtherCopySavedAreTakenIn) {
  using Keys = DefaultsStore::KeySet;
  DefaultsStore first = open();
  DefaultsStore second = open();
  first.set("labelMode", "icons");
  first.set("alertsPanelWarnings", Json::array({"lowDisk", "swapGrowing"}));
  EXPECT_EQ(second.takeInChangesOnDisk(), (Keys{"alertsPanelWarnings", "labelMode"}));
  EXPECT_EQ(second.string("labelMode"), "icons");
  EXPECT_TRUE(second.takeInChangesOnDisk().empty());

  second.set("alertsPanelWarnings", Json::array({"lowDisk"}));
  EXPECT_TRUE(second.takeInChangesOnDisk().empty());  // its own write
  first.remove("labelMode");
  EXPECT_EQ(second.takeInChangesOnDisk(), Keys{"labelMode"});
  EXPECT_EQ(second.string("labelMode"), std::nullopt);

  const std::string saved = readBytes(fileOf());
  std::filesystem::remove(fileOf());
  EXPECT_TRUE(second.takeInChangesOnDisk().empty());
  writeBytes(fileOf(), "{\"labelMode\": ");
  EXPECT_TRUE(second.takeInChangesOnDisk().empty());
  EXPECT_FALSE(std::filesystem::exists(fileOf().string() + ".bad"));  // left to the next write
  writeBytes(fileOf(), saved);
  EXPECT_TRUE(second.takeInChangesOnDisk().empty());
  EXPECT_EQ(second.array("alertsPanelWarnings"), (Json::array({"lowDisk"})));
}

// A change that could not be saved (the lock held) meets a newer one the other copy saved: the
// newer one wins, and the retry writes only what is still this copy's latest.
TEST_F(DefaultsStoreTest, AChangeSavedLaterByTheOtherCopySupersedesAnUnsavedOne) {
  FakeClock clock;
  DefaultsStore first(kDomain, temp.path(), clock);
  DefaultsStore second = open();
  second.set("alertsHotChip", false);
  first.takeInChangesOnDisk();
  {
    std::error_code error;
    const FileLock held = FileLock::tryAcquireFolder(temp.path(), error);
    EXPECT_EQ(first.set("temperatureUnit", "fahrenheit"), std::errc::operation_would_block);
    EXPECT_EQ(first.set("alertsHotChip", true), std::errc::operation_would_block);
  }
  second.set("temperatureUnit", "celsius");
  LogCapture capture;
  EXPECT_EQ(first.takeInChangesOnDisk(), DefaultsStore::KeySet{"temperatureUnit"});
  EXPECT_EQ(first.string("temperatureUnit"), "celsius");
  EXPECT_TRUE(capture.contains("defaults", "settings temperatureUnit were replaced by newer ones"));
  EXPECT_EQ(first.boolValue("alertsHotChip"), true);  // changed after it was saved as false

  EXPECT_FALSE(first.saveUnsaved());
  EXPECT_EQ(onDisk(), (Json{{"alertsHotChip", true}, {"temperatureUnit", "celsius"}}));
}

TEST_F(DefaultsStoreTest, AFileDamagedWhileRunningIsSetAsideAndTheSettingsStand) {
  DefaultsStore store = open();
  store.set("labelMode", "words");
  writeBytes(fileOf(), "{\"labelMode\": ");
  LogCapture capture;
  EXPECT_FALSE(store.set("alertsHotChip", true));
  EXPECT_TRUE(capture.contains("defaults", "damaged"));
  EXPECT_EQ(readBytes(fileOf().string() + ".bad"), "{\"labelMode\": ");
  EXPECT_EQ(onDisk(), (Json{{"alertsHotChip", true}, {"labelMode", "words"}}));
}

// Writes that fail until the test frees the disk; every attempt is counted.
class FullDisk {
 public:
  void attach(DefaultsStore& store) {
    store.setWriteCallForTesting([this](int fd, const void* data, std::size_t size) -> ssize_t {
      std::lock_guard lock(mutex_);
      ++attempts_;
      changed_.notify_all();
      if (full_) {
        errno = ENOSPC;
        return -1;
      }
      return ::write(fd, data, size);
    });
  }
  void setFull(bool full) {
    std::lock_guard lock(mutex_);
    full_ = full;
  }
  bool waitForAttempts(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return attempts_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int attempts_ = 0;
  bool full_ = true;
};

std::size_t linesWith(const LogCapture& capture, std::string_view fragment) {
  std::size_t count = 0;
  for (const LogLine& line : capture.lines()) count += line.message.find(fragment) != std::string::npos;
  return count;
}

TEST_F(DefaultsStoreTest, AFailedSaveIsTriedAgainLaterAndLoggedOncePerStretch) {
  FakeClock clock;
  DefaultsStore store(kDomain, temp.path(), clock);
  store.set("labelMode", "words");
  FullDisk disk;
  disk.attach(store);
  LogCapture capture;

  EXPECT_EQ(store.set("temperatureUnit", "fahrenheit"), std::errc::no_space_on_device);
  EXPECT_EQ(store.set("alertsHotChip", true), std::errc::no_space_on_device);  // the next change tries again
  ASSERT_TRUE(clock.waitForSleepers(1));
  clock.advance(std::chrono::seconds(15));
  ASSERT_TRUE(disk.waitForAttempts(3));
  ASSERT_TRUE(clock.waitForSleepers(1));  // still failing: waits for the next try
  EXPECT_EQ(onDisk(), (Json{{"labelMode", "words"}}));
  EXPECT_EQ(linesWith(capture, "Could not save"), 1u);

  disk.setFull(false);
  clock.advance(std::chrono::seconds(15));
  ASSERT_TRUE(disk.waitForAttempts(4));
  EXPECT_EQ(store.string("temperatureUnit"), "fahrenheit");  // waits for the write to end
  EXPECT_EQ(onDisk(), (Json{{"alertsHotChip", true}, {"labelMode", "words"}, {"temperatureUnit", "fahrenheit"}}));
  EXPECT_EQ(linesWith(capture, "Could not save"), 1u);
  EXPECT_EQ(linesWith(capture, "again"), 2u);  // the failure's "trying again", then the success
}

// A settings file that could not be read at launch and is mended later (the link's file made,
// the folder in its place removed) gets the changes made meanwhile at the next retry.
TEST_F(DefaultsStoreTest, AFileMendedAfterLaunchGetsTheChangesMadeMeanwhile) {
  struct Case {
    const char* name;
    std::function<void()> breakIt;
    std::function<void()> mend;
    Json alsoOnDisk;  // what the mended file held already
    bool staysALink;
  };
  const auto target = temp / "dotfiles.json";
  const Case cases[] = {
      {"a dangling link", [&] { std::filesystem::create_symlink(target, fileOf()); },
       [&] { writeBytes(target, R"({"userMarker": "keep-me"})"); }, Json{{"userMarker", "keep-me"}}, true},
      {"a folder", [&] { std::filesystem::create_directory(fileOf()); },
       [&] { std::filesystem::remove(fileOf()); }, Json::object(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.breakIt();
    FakeClock clock;
    DefaultsStore store(kDomain, temp.path(), clock);
    FullDisk disk;  // counts the writes; never full
    disk.setFull(false);
    disk.attach(store);
    EXPECT_EQ(store.set("labelMode", "words"), std::errc::io_error);
    EXPECT_EQ(store.set("sharesUsage", false), std::errc::io_error);
    ASSERT_TRUE(clock.waitForSleepers(1));

    c.mend();
    clock.advance(std::chrono::seconds(15));
    ASSERT_TRUE(disk.waitForAttempts(1));
    EXPECT_EQ(store.boolValue("sharesUsage"), false);  // waits for the write to end
    Json expected = c.alsoOnDisk;
    expected.update(Json{{"labelMode", "words"}, {"sharesUsage", false}});
    EXPECT_EQ(onDisk(), expected);
    EXPECT_EQ(std::filesystem::is_symlink(fileOf()), c.staysALink);
    for (const auto& file : {fileOf(), target}) std::filesystem::remove(file);
  }
}

// The causes that keep a running app from saving, as a table of cases.
struct SaveBlock {
  const char* name;
  std::errc failure;
  const char* reason;
};
constexpr SaveBlock kSaveBlocks[] = {
    {"a full disk", std::errc::no_space_on_device, "No space left"},
    {"another copy saving", std::errc::operation_would_block, "another copy"},
};

// Keeps a store's saves failing for one of those causes until released.
class BlockedSaves {
 public:
  BlockedSaves(const SaveBlock& block, DefaultsStore& store, const std::filesystem::path& folder) {
    disk_.setFull(block.failure == std::errc::no_space_on_device);
    disk_.attach(store);
    std::error_code error;
    if (block.failure == std::errc::operation_would_block) otherCopy_ = FileLock::tryAcquireFolder(folder, error);
  }
  void release() {
    disk_.setFull(false);
    otherCopy_.release();
  }

 private:
  FullDisk disk_;
  FileLock otherCopy_;
};

// Runs `check` once per cause, on a fresh store in `folder` whose saves that cause blocks.
template <class Check>
void forEachSaveBlock(const std::filesystem::path& folder, Check check) {
  for (const SaveBlock& block : kSaveBlocks) {
    SCOPED_TRACE(block.name);
    FakeClock clock;
    DefaultsStore store(kDomain, folder, clock);
    BlockedSaves blocked(block, store, folder);
    check(block, store, blocked);
  }
}

// As at quit: what failed to be saved is written once the cause is gone.
TEST_F(DefaultsStoreTest, SaveUnsavedWritesWhatAFailedSaveLeft) {
  forEachSaveBlock(temp.path(), [&](const SaveBlock& block, DefaultsStore& store, BlockedSaves& blocked) {
    LogCapture capture;

    EXPECT_EQ(store.set("temperatureUnit", "fahrenheit"), block.failure);
    EXPECT_TRUE(capture.contains("defaults", block.reason));
    blocked.release();
    EXPECT_FALSE(store.saveUnsaved());
    EXPECT_EQ(onDisk(), (Json{{"temperatureUnit", "fahrenheit"}}));
    EXPECT_FALSE(store.saveUnsaved());  // nothing left to save
    std::filesystem::remove(fileOf());
  });
}

// Changes lost at quit are named once, by key and never by value, with the reason.
TEST_F(DefaultsStoreTest, WhatCannotBeSavedAtQuitIsLoggedByKey) {
  forEachSaveBlock(temp.path(), [&](const SaveBlock& block, DefaultsStore& store, BlockedSaves&) {
    store.set("temperatureUnit", "fahrenheit");
    store.set("userName", "private words");
    LogCapture capture;

    EXPECT_EQ(store.saveUnsaved(), block.failure);
    ASSERT_EQ(linesWith(capture, "Quitting without saving"), 1u);
    const std::string line = capture.lines().back().message;
    EXPECT_NE(line.find("temperatureUnit, userName"), std::string::npos) << line;
    EXPECT_NE(line.find(block.reason), std::string::npos) << line;
    EXPECT_EQ(line.find("fahrenheit"), std::string::npos) << line;
    EXPECT_EQ(line.find("private words"), std::string::npos) << line;
  });
}

TEST_F(DefaultsStoreTest, LegacyDomainIsCopiedOnlyIntoAnEmptyDomain) {
  const Json legacyValues{{"labelMode", "text"}, {"fitKeepFree", 8}};
  open(kLegacy).set("labelMode", "text");
  open(kLegacy).set("fitKeepFree", 8);

  {
    DefaultsStore store = open();
    store.registerDefaults({{"sharesUsage", true}});  // defaults are not data
    EXPECT_TRUE(store.copyDomainIfEmpty(kLegacy));
    EXPECT_EQ(store.string("labelMode"), "text");
    EXPECT_EQ(onDisk(), legacyValues);
    EXPECT_EQ(onDisk(kLegacy), legacyValues);  // left in place
  }
  {
    DefaultsStore store = open();
    store.set("labelMode", "icons");
    open(kLegacy).set("labelMode", "words");
    EXPECT_FALSE(store.copyDomainIfEmpty(kLegacy));
    EXPECT_EQ(store.string("labelMode"), "icons");
    EXPECT_EQ(onDisk()["labelMode"], "icons");
  }
}

TEST_F(DefaultsStoreTest, NothingIsCopiedFromAMissingOrEmptyLegacyDomain) {
  DefaultsStore store = open();
  EXPECT_FALSE(store.copyDomainIfEmpty(kLegacy));
  writeBytes(fileOf(kLegacy), "{}");
  EXPECT_FALSE(store.copyDomainIfEmpty(kLegacy));
  EXPECT_FALSE(std::filesystem::exists(fileOf()));
}

TEST_F(DefaultsStoreTest, ADamagedLegacyDomainIsLeftInPlaceAndNothingCopied) {
  DefaultsStore store = open();
  writeBytes(fileOf(kLegacy), "{\"labelMode\": ");
  LogCapture capture;
  EXPECT_FALSE(store.copyDomainIfEmpty(kLegacy));
  EXPECT_EQ(readBytes(fileOf(kLegacy)), "{\"labelMode\": ");
  EXPECT_FALSE(std::filesystem::exists(fileOf(kLegacy).string() + ".bad"));
  EXPECT_TRUE(capture.contains("defaults", "is damaged"));
  EXPECT_TRUE(capture.contains("defaults", "left in place, nothing copied"));
  // The store's own domain is still empty and usable.
  store.set("labelMode", "icons");
  EXPECT_EQ(onDisk()["labelMode"], "icons");
}

TEST_F(DefaultsStoreTest, RemoveDomainDropsEverythingStored) {
  DefaultsStore store = open("settings-screenshot-1");
  store.registerDefaults({{"watchesOllama", true}});
  store.set("watchesOllama", false);
  EXPECT_FALSE(store.removeDomain());
  EXPECT_FALSE(std::filesystem::exists(fileOf("settings-screenshot-1")));
  EXPECT_EQ(store.boolValue("watchesOllama"), true);
  EXPECT_FALSE(store.removeDomain());  // nothing left is fine
}

TEST_F(DefaultsStoreTest, ChangesFromManyThreadsAllLand) {
  DefaultsStore store = open();
  std::vector<std::jthread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&store, t] {
      for (int i = 0; i < 25; ++i) {
        store.set("key" + std::to_string(t * 100 + i), i);
        (void)store.integer("key0");
      }
    });
  }
  threads.clear();
  EXPECT_EQ(onDisk().size(), 100u);
}

TEST(DefaultsStore, DomainNamesMustBePlainFileNames) {
  TempFolder temp;
  for (const char* bad : {"", ".", "..", "../escape", "a/b"}) {
    EXPECT_THROW(DefaultsStore(bad, temp.path()), std::invalid_argument) << bad;
  }
}

TEST(DefaultsStore, StandardFolderFollowsXdgConfigHome) {
  const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
  const std::string restore = savedConfig ? savedConfig : "";
  ::setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/home/user", 1);
  const std::filesystem::path home = std::getenv("HOME");

  ::setenv("XDG_CONFIG_HOME", "/custom/config", 1);
  EXPECT_EQ(DefaultsStore::standardFolder(), "/custom/config/vorbel");
  ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  EXPECT_EQ(DefaultsStore::standardFolder(), home / ".config" / "vorbel");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(DefaultsStore::standardFolder(), home / ".config" / "vorbel");

  if (savedConfig) ::setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
}

TEST(DefaultsStore, WithoutAFolderChangesStayInMemoryAndNothingIsWritten) {
  TempFolder temp;
  const std::filesystem::path started = std::filesystem::current_path();
  std::filesystem::current_path(temp.path());  // where a relative path would land
  {
    DefaultsStore store(kDomain, std::nullopt);
    EXPECT_TRUE(store.set("temperatureUnit", "celsius"));
    EXPECT_EQ(store.string("temperatureUnit"), "celsius");
    EXPECT_TRUE(store.removeDomain());
  }
  std::filesystem::current_path(started);
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

}  // namespace
}  // namespace vorbel
