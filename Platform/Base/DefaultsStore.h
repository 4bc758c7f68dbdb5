#pragma once
// The user's settings, one domain per store: a JSON object kept in
// "<folder>/<domain>.json" (folder: $XDG_CONFIG_HOME/vorbel, else ~/.config/vorbel). Without
// such a folder (no home at all) the settings are kept in memory only.
//
// Values are JSON values whose kinds stay apart: a Boolean, an integer (int64), a double, a
// string, an array or a dictionary, nested freely. A stored true is not an integer, a stored 1
// is not a Boolean, and a double stays a double (2.0 is written "2.0").
//
// The file is read when the store is made. Every change is written at once, atomically, with mode
// 0600, under a lock on the file's folder where the file system can lock it: the file is read again
// and only the keys this store changed (set or removed) since its last write are applied to what it
// holds, so two copies of the app (two sessions of one user) keep each other's changes, and the
// store takes in what the other copy changed. A file that is gone when a change is written gets
// every setting the store holds, not only the changed keys. A write that fails (a full disk) keeps
// the change unsaved and is tried again with the next change, every 15 s on the store's clock and
// by saveUnsaved; it is logged once until a write succeeds again, and that is logged too. A
// symbolic link in its place (as dotfile managers make) is followed to a regular file, which is
// read and replaced in its own folder, so the link stays. A file that cannot be parsed (or does not
// hold an object) is set aside as "<domain>.json.bad" (older ones move to ".bad.1" on), and the
// store starts empty; found so on a later write, it is set aside alike and the store's settings are
// written. A number too large for a double (1e400) is kept as the text of its literal: a value of
// the wrong type for its key, not damage. A file that exists but cannot be read (a folder in its
// place), or a link that leads to no regular file, is left alone, so it is never overwritten with
// less than it held: a write fails as on a full disk and is tried again, and once the file can be
// read (or is gone) the changes are saved. Problems are logged under the category "defaults".
//
// The store does not watch the file itself: whoever does calls takeInChangesOnDisk.
//
// Safe to use from any thread. Make one store per domain in a process: a second store on the
// same domain would see the first one's changes only when it writes or takes changes in.
#include "Platform/Base/AtomicFile.h"
#include "Platform/Base/Clock.h"
#include "Platform/Base/Expected.h"
#include "Platform/Base/FailureStretch.h"
#include "Platform/Base/Json.h"
#include "Platform/Base/Task.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

namespace vorbel {

class DefaultsStore {
 public:
  using Value = nlohmann::json;
  using Array = nlohmann::json::array_t;
  using Dictionary = nlohmann::json::object_t;
  using KeySet = std::set<std::string, std::less<>>;

  // $XDG_CONFIG_HOME/vorbel when that is an absolute path, else "vorbel" in the home's
  // .config; none without a home (userHomeFolder).
  static std::optional<std::filesystem::path> standardFolder();

  // `domain` is a plain file-name stem such as "com.kelmora.vorbel"; one holding "/" or
  // naming "." or ".." is a programming error (std::invalid_argument). Without a folder,
  // changes stay in memory. `clock` times the retries of a failed write.
  explicit DefaultsStore(std::string domain,
                         std::optional<std::filesystem::path> folder = standardFolder(),
                         const Clock& clock = ContinuousClock::shared());

  const std::string& domain() const { return domain_; }
  // Where the settings are written: the domain's file, or the file a symbolic link there leads
  // to; empty without a folder.
  std::filesystem::path filePath() const;

  // Reading. The stored value, else the registered default, else nothing. The typed getters
  // answer only for a value of exactly that kind: where the platform store answers false, 0,
  // 0.0 or nil for a missing or mistyped value, and converts between kinds, these answer
  // nullopt and convert nothing, so callers write `.value_or(theirDefault)`. The one
  // exception: doubleValue also answers for an integer, as any number reads as a double.
  std::optional<Value> object(std::string_view key) const;
  std::optional<bool> boolValue(std::string_view key) const;
  std::optional<std::int64_t> integer(std::string_view key) const;
  std::optional<double> doubleValue(std::string_view key) const;
  std::optional<std::string> string(std::string_view key) const;
  std::optional<Array> array(std::string_view key) const;
  std::optional<Dictionary> dictionary(std::string_view key) const;

  // Writing. set stores the value and writes the file, also when the value did not change;
  // a null value removes the key. A value the file cannot hold (a non-finite double, text
  // that is not UTF-8, anywhere inside) is refused with invalid_argument and not stored.
  // A failed write keeps the change in memory, logs, and answers the error.
  std::error_code set(std::string_view key, Value value);
  // Several keys as set and remove change them one by one, written together in one write: a
  // first start's settings cost the file one write instead of one per key. A value the file
  // cannot hold refuses them all.
  std::error_code setAll(const Dictionary& values);
  // Removes a stored value (registered defaults stay); writes only when something was removed.
  std::error_code remove(std::string_view key);
  // Removes the whole domain: every stored value and the file.
  std::error_code removeDomain();
  // Called when the file may have changed on disk (another copy of the app saved it): takes in
  // the keys whose values differ from what this store last read or wrote there, and answers
  // them. Another copy wrote those since this store last looked, so later than any unsaved
  // change of this store's to them, which they replace; unsaved changes of other keys stay for
  // the next write. A file that is gone, damaged or unreadable changes nothing.
  KeySet takeInChangesOnDisk();

  // The last save before quitting: writes the changes a failed write left unsaved; with none,
  // does nothing. Changes that still cannot be saved are logged by key (never by value), with why.
  std::error_code saveUnsaved();

  // Defaults answered when nothing is stored under a key; kept in memory, never written.
  // Later registrations of a key replace earlier ones.
  void registerDefaults(const Dictionary& defaults);

  // The one-time move from an earlier domain name: when this domain stores nothing and
  // `legacyDomain` (in the same folder) stores something, copies it whole and writes it.
  // The legacy domain is left in place, also when it is damaged or cannot be read (then
  // nothing is copied, and that is logged). Answers whether it copied.
  bool copyDomainIfEmpty(std::string_view legacyDomain);

  void setWriteCallForTesting(AtomicFile::WriteCall call);

 private:
  // What a settings file holds (nothing when there is none), or why it cannot be used.
  struct FileContent {
    enum class State { readable, unreadable, damaged };
    Dictionary values;
    State state = State::readable;
    std::string problem;
    std::filesystem::path file;  // the path, or the file a symbolic link there leads to
    bool missing = false;  // readable because there is no file at all
  };
  struct Loaded {
    Dictionary values;
    std::filesystem::path file;  // where changes are written
  };
  // The path itself, or the regular file a symbolic link there leads to (through any chain of
  // links); a link to anything else, or to nothing, is refused with the reason in words.
  static Expected<std::filesystem::path, std::string> followLink(
      const std::filesystem::path& path);
  static FileContent read(const std::filesystem::path& path);
  // Reads the store's own file, setting a damaged one aside.
  Loaded load(const std::filesystem::path& path) const;
  // Keeps a damaged file for the user to look at as "<file>.bad", and logs that it did.
  static std::error_code setDamagedAside(const FileContent& damaged);
  // Why the file could not be saved: the error, and the reason in words when it says more.
  struct SaveFailure {
    std::error_code error;
    std::string reason;
    std::string description() const { return reason.empty() ? error.message() : reason; }
  };
  const Value* lookup(std::string_view key) const;  // caller holds mutex_
  // The caller of the following holds mutex_.
  // Writes the unsaved changes over the file's current settings, logs a failure once per
  // stretch and keeps retrying until a write succeeds.
  std::optional<SaveFailure> save();
  std::error_code write();  // save(), answering only the error
  // The file's settings with the unsaved changes applied, written under the folder's lock.
  std::optional<SaveFailure> mergeIntoFile();
  // What the file holds now; a damaged file is set aside and this store's settings stand.
  Expected<Dictionary, SaveFailure> settingsOnDisk();
  // Starts the background retries of a failed write, unless they run; they end with a success.
  void retryLater();

  std::string domain_;
  std::filesystem::path folder_;
  AtomicFile file_;
  mutable std::mutex mutex_;
  Dictionary stored_;
  Dictionary registered_;
  bool inMemoryOnly_ = false;  // no folder to keep the file in
  // The file's settings as this store last read or wrote them.
  Dictionary onDisk_;
  // Keys set or removed since the last successful write.
  KeySet unsaved_;
  const Clock& clock_;
  FailureStretch saveFailures_;
  bool retrying_ = false;
  Task retry_;  // last: stopped before the rest goes away
};

}  // namespace vorbel
