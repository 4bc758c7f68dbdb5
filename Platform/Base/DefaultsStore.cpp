#include "Platform/Base/DefaultsStore.h"

#include "Platform/Base/FileLock.h"
#include "Platform/Base/Json.h"
#include "Platform/Base/Log.h"
#include "Platform/Base/SafeFiles.h"
#include "Platform/Base/UserFolders.h"

#include <fmt/ranges.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace vorbel {
namespace {

const Logger& log() {
  static const Logger logger("defaults");
  return logger;
}

// Settings files are tiny; anything this large is not one of ours.
constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;
constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;
// How often a failed write is tried again while nothing else writes.
constexpr Duration kRetryInterval = std::chrono::seconds(15);
constexpr Duration kRetryTolerance = std::chrono::seconds(3);

std::filesystem::path domainFile(const std::filesystem::path& folder, std::string_view domain) {
  if (domain.empty() || domain == "." || domain == ".." ||
      domain.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
    throw std::invalid_argument("not a defaults domain name: " + std::string(domain));
  }
  return folder / (std::string(domain) + ".json");
}

bool allNumbersFinite(const nlohmann::json& value) {
  if (value.is_number_float()) return std::isfinite(value.get<double>());
  if (value.is_structured()) {
    for (const auto& element : value) {
      if (!allNumbersFinite(element)) return false;
    }
  }
  return true;
}

// Whether the value can be written as JSON and read back as the same value.
bool storable(const nlohmann::json& value) {
  if (!allNumbersFinite(value)) return false;
  try {
    (void)value.dump();  // throws on text that is not UTF-8
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

// The keys that one of the two holds and the other does not, or holds with another value.
DefaultsStore::KeySet keysThatDiffer(const DefaultsStore::Dictionary& before,
                                     const DefaultsStore::Dictionary& after) {
  DefaultsStore::KeySet keys;
  for (const auto& [key, value] : before) {
    if (auto now = after.find(key); now == after.end() || now->second != value) keys.insert(key);
  }
  for (const auto& [key, value] : after) {
    if (!before.contains(key)) keys.insert(key);
  }
  return keys;
}

}  // namespace

std::optional<std::filesystem::path> DefaultsStore::standardFolder() {
  auto config = xdgBaseFolder("XDG_CONFIG_HOME", ".config");
  if (!config) return std::nullopt;
  return *config / "vorbel";
}

DefaultsStore::DefaultsStore(std::string domain, std::optional<std::filesystem::path> folder,
                             const Clock& clock)
    : domain_(std::move(domain)),
      folder_(folder.value_or(std::filesystem::path())),
      file_(domainFile(folder_, domain_), kFileMode),
      clock_(clock) {
  if (!folder) {
    log().error("There is no home folder to keep the settings {} in; changes stay unsaved this session",
                domain_);
    inMemoryOnly_ = true;
    return;
  }
  Loaded loaded = load(file_.target());
  stored_ = std::move(loaded.values);
  onDisk_ = stored_;
  // A symbolic link stays one: changes replace the file it leads to, in that file's folder.
  file_ = AtomicFile(std::move(loaded.file), kFileMode);
  // One store per domain in a process, made before its first save: a temporary file of this
  // domain is left from a save that was interrupted.
  file_.removeStaleTemporaries();
}

std::filesystem::path DefaultsStore::filePath() const {
  std::lock_guard lock(mutex_);
  return inMemoryOnly_ ? std::filesystem::path() : file_.target();
}

Expected<std::filesystem::path, std::string> DefaultsStore::followLink(
    const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_symlink(fs::symlink_status(path, error))) return path;
  const fs::path target = fs::canonical(path, error);
  if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) {
    const fs::path written = fs::read_symlink(path, error);
    return unexpected("it is a symbolic link to " + written.string() + ", which does not exist");
  }
  if (error) {
    return unexpected("it is a symbolic link that cannot be followed (" + error.message() + ")");
  }
  if (!fs::is_regular_file(fs::symlink_status(target, error))) {
    return unexpected("it is a symbolic link to " + target.string() + ", which is not a file");
  }
  return target;
}

DefaultsStore::FileContent DefaultsStore::read(const std::filesystem::path& path) {
  auto file = followLink(path);
  if (!file) return {{}, FileContent::State::unreadable, std::move(file).error(), path};
  std::error_code error;
  // The link, if any, is followed above, and only to a regular file.
  std::optional<std::string> text =
      readSmallFile(*file, kMaxFileBytes, SymlinkPolicy::refuse, error);
  // No file there (ENOTDIR: a file stands where a folder should): nothing to lose.
  if (!text && (error == std::errc::no_such_file_or_directory ||
                error == std::errc::not_a_directory)) {
    return {{}, FileContent::State::readable, {}, *file, true};
  }
  if (!text && error != std::errc::file_too_large) {
    return {{}, FileContent::State::unreadable, error.message(), *file};
  }
  // A number too large for a double is one value of the wrong type, not a damaged file.
  const auto parsed = parseJsonKeepingHugeNumbers(text.value_or(std::string()), {.maxBytes = kMaxFileBytes});
  if (parsed && parsed->is_object()) {
    return {parsed->get<Dictionary>(), FileContent::State::readable, {}, *file};
  }
  return {{},
          FileContent::State::damaged,
          !text     ? "it is too large"
          : !parsed ? parsed.error().message
                    : "it does not hold a JSON object",
          *file};
}

DefaultsStore::Loaded DefaultsStore::load(const std::filesystem::path& path) const {
  FileContent content = read(path);
  if (content.state == FileContent::State::unreadable) {
    log().error("Could not read the settings file {}: {}; changes are saved once it can be read",
                path.string(), content.problem);
    return {{}, path};
  }
  if (content.state == FileContent::State::readable) {
    return {std::move(content.values), std::move(content.file)};
  }

  // Damaged: keep it for the user to look at, and start afresh.
  if (std::error_code moved = setDamagedAside(content); moved) {
    log().error("The settings file {} is damaged ({}) and could not be set aside: {}; "
                "changes are saved once it can be",
                content.file.string(), content.problem, moved.message());
    return {{}, path};
  }
  return {{}, std::move(content.file)};
}

std::error_code DefaultsStore::setDamagedAside(const FileContent& damaged) {
  std::filesystem::path aside = damaged.file;
  aside += ".bad";
  std::error_code error = setAside(damaged.file, aside);
  if (!error) {
    log().error("The settings file {} is damaged ({}); set it aside as {}", damaged.file.string(),
                damaged.problem, aside.string());
  }
  return error;
}

const DefaultsStore::Value* DefaultsStore::lookup(std::string_view key) const {
  if (auto found = stored_.find(key); found != stored_.end()) return &found->second;
  if (auto found = registered_.find(key); found != registered_.end()) return &found->second;
  return nullptr;
}

std::optional<DefaultsStore::Value> DefaultsStore::object(std::string_view key) const {
  std::lock_guard lock(mutex_);
  if (const Value* value = lookup(key)) return *value;
  return std::nullopt;
}

std::optional<bool> DefaultsStore::boolValue(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const Value* value = lookup(key);
  if (!value || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

std::optional<std::int64_t> DefaultsStore::integer(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const Value* value = lookup(key);
  if (!value) return std::nullopt;
  if (value->is_number_unsigned()) {
    auto number = value->get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(number);
  }
  if (value->is_number_integer()) return value->get<std::int64_t>();
  return std::nullopt;
}

std::optional<double> DefaultsStore::doubleValue(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const Value* value = lookup(key);
  if (!value || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

std::optional<std::string> DefaultsStore::string(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const Value* value = lookup(key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<DefaultsStore::Array> DefaultsStore::array(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const Value* value = lookup(key);
  if (!value || !value->is_array()) return std::nullopt;
  return value->get<Array>();
}

std::optional<DefaultsStore::Dictionary> DefaultsStore::dictionary(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const Value* value = lookup(key);
  if (!value || !value->is_object()) return std::nullopt;
  return value->get<Dictionary>();
}

std::error_code DefaultsStore::set(std::string_view key, Value value) {
  return setAll(Dictionary{{std::string(key), std::move(value)}});
}

std::error_code DefaultsStore::setAll(const Dictionary& values) {
  for (const auto& [key, value] : values) {
    if (storable(value)) continue;
    log().error("Refused to store the value for \"{}\": it holds a non-finite number or text "
                "that is not UTF-8", key);
    return std::make_error_code(std::errc::invalid_argument);
  }
  std::lock_guard lock(mutex_);
  bool changed = false;
  for (const auto& [key, value] : values) {
    if (value.is_null() && stored_.erase(key) == 0) continue;
    if (!value.is_null()) stored_.insert_or_assign(key, value);
    unsaved_.emplace(key);
    changed = true;
  }
  return changed ? write() : std::error_code();
}

std::error_code DefaultsStore::remove(std::string_view key) {
  std::lock_guard lock(mutex_);
  auto found = stored_.find(key);
  if (found == stored_.end()) return {};
  stored_.erase(found);
  unsaved_.emplace(key);
  return write();
}

std::error_code DefaultsStore::removeDomain() {
  std::lock_guard lock(mutex_);
  stored_.clear();
  unsaved_.clear();
  if (inMemoryOnly_) return std::make_error_code(std::errc::operation_not_permitted);
  // A link is removed, not the file it leads to, which may be the user's own; later changes
  // are saved to a file of the store's own. What cannot be read (a folder in its place) stays.
  const std::filesystem::path path = domainFile(folder_, domain_);
  if (read(path).state == FileContent::State::unreadable) {
    return std::make_error_code(std::errc::operation_not_permitted);
  }
  std::error_code error;
  if (!std::filesystem::remove(path, error) && error) {
    log().error("Could not remove the settings file {}: {}", path.string(), error.message());
    return error;
  }
  onDisk_.clear();
  file_ = AtomicFile(path, kFileMode);
  return error;
}

void DefaultsStore::registerDefaults(const Dictionary& defaults) {
  std::lock_guard lock(mutex_);
  for (const auto& [key, value] : defaults) registered_.insert_or_assign(key, value);
}

bool DefaultsStore::copyDomainIfEmpty(std::string_view legacyDomain) {
  std::filesystem::path legacyFile = domainFile(folder_, legacyDomain);
  std::lock_guard lock(mutex_);
  // An unreadable or damaged file may hold settings: that is not an empty domain.
  if (!stored_.empty() || inMemoryOnly_ ||
      read(file_.target()).state != FileContent::State::readable) {
    return false;
  }
  // The legacy domain is only read: a damaged or unreadable file stays as it is.
  FileContent legacy = read(legacyFile);
  if (legacy.state != FileContent::State::readable) {
    log().error("The legacy settings file {} {} ({}); left in place, nothing copied",
                legacyFile.string(),
                legacy.state == FileContent::State::damaged ? "is damaged" : "could not be read",
                legacy.problem);
    return false;
  }
  if (legacy.values.empty()) return false;
  stored_ = std::move(legacy.values);
  for (const auto& [key, value] : stored_) unsaved_.insert(key);
  log().notice("Copied {} settings from the domain {}", stored_.size(), legacyDomain);
  write();
  return true;
}

void DefaultsStore::setWriteCallForTesting(AtomicFile::WriteCall call) {
  std::lock_guard lock(mutex_);
  file_.setWriteCallForTesting(std::move(call));
}

std::error_code DefaultsStore::saveUnsaved() {
  std::lock_guard lock(mutex_);
  if (unsaved_.empty()) return {};
  std::optional<SaveFailure> failure = save();
  if (!failure) return {};
  // Keys only: the values may be the user's own words.
  log().error("Quitting without saving the settings {} to {}: {}", fmt::join(unsaved_, ", "),
              file_.target().string(), failure->description());
  return failure->error;
}

std::error_code DefaultsStore::write() {
  std::optional<SaveFailure> failure = save();
  return failure ? failure->error : std::error_code();
}

std::optional<DefaultsStore::SaveFailure> DefaultsStore::save() {
  if (inMemoryOnly_) return SaveFailure{std::make_error_code(std::errc::operation_not_permitted), {}};
  if (std::optional<SaveFailure> failure = mergeIntoFile()) {
    if (saveFailures_.failed()) {
      log().error("Could not save the settings file {}: {}; trying again", file_.target().string(),
                  failure->description());
    }
    retryLater();
    return failure;
  }
  unsaved_.clear();
  if (saveFailures_.succeeded()) log().notice("Saved the settings file {} again", file_.target().string());
  return std::nullopt;
}

std::optional<DefaultsStore::SaveFailure> DefaultsStore::mergeIntoFile() {
  std::error_code error = createFolders(folder_, kFolderMode);
  if (error) return SaveFailure{error, {}};
  // A link that led nowhere at launch and has been mended since leads to where settings go now.
  if (auto target = followLink(file_.target())) file_.setTarget(std::move(*target));
  // Another copy of the app reads and replaces the file under the same lock. Where a folder
  // cannot be locked at all (some NFS homes), the file is merged without it: settings that are
  // saved matter more than the rare overlap of two copies' saves.
  const FileLock lock = FileLock::tryAcquireFolder(file_.target().parent_path(), error);
  if (!lock.held() && FileLock::isHeldElsewhere(error)) {
    return SaveFailure{error, "another copy of the app is saving it"};
  }
  auto onDisk = settingsOnDisk();
  if (!onDisk) return std::move(onDisk).error();
  Dictionary merged = std::move(*onDisk);
  for (const std::string& key : unsaved_) {
    if (auto mine = stored_.find(key); mine != stored_.end()) {
      merged.insert_or_assign(key, mine->second);
    } else {
      merged.erase(key);
    }
  }
  // What the other copy changed is ours too, so that a later write does not undo it.
  stored_ = std::move(merged);
  error = file_.replaceContent(nlohmann::json(stored_).dump(2) + "\n");
  if (error) return SaveFailure{error, {}};
  onDisk_ = stored_;
  return std::nullopt;
}

DefaultsStore::KeySet DefaultsStore::takeInChangesOnDisk() {
  std::lock_guard lock(mutex_);
  if (inMemoryOnly_) return {};
  FileContent content = read(file_.target());
  // Only a whole file tells what changed: one that is gone for a moment, damaged or unreadable
  // is left to the next write.
  if (content.state != FileContent::State::readable || content.missing) return {};
  KeySet changed = keysThatDiffer(onDisk_, content.values);
  KeySet superseded;
  for (const std::string& key : changed) {
    // Written by the other copy since this store last looked, so after any change of this
    // store's that is still unsaved: the later change wins.
    if (unsaved_.erase(key)) superseded.insert(key);
    if (auto theirs = content.values.find(key); theirs != content.values.end()) {
      stored_.insert_or_assign(key, theirs->second);
    } else {
      stored_.erase(key);
    }
  }
  onDisk_ = std::move(content.values);
  if (!superseded.empty()) {
    log().notice("The unsaved settings {} were replaced by newer ones another copy of the app saved",
                 fmt::join(superseded, ", "));
    if (unsaved_.empty()) saveFailures_.succeeded();  // nothing is left to try again
  }
  return changed;
}

Expected<DefaultsStore::Dictionary, DefaultsStore::SaveFailure> DefaultsStore::settingsOnDisk() {
  FileContent content = read(file_.target());
  switch (content.state) {
    case FileContent::State::readable:
      // A file gone while the app runs (a sync tool or an editor may remove it for a moment)
      // is written anew with every setting this store holds, not only its latest changes.
      if (content.missing) return stored_;
      return std::move(content.values);
    case FileContent::State::unreadable:
      // It may hold settings: never write over it with less.
      return unexpected(SaveFailure{std::make_error_code(std::errc::io_error),
                                    "it cannot be read (" + content.problem + ")"});
    case FileContent::State::damaged:
      break;
  }
  if (std::error_code moved = setDamagedAside(content); moved) {
    return unexpected(SaveFailure{moved, "it is damaged (" + content.problem +
                                             ") and could not be set aside (" + moved.message() + ")"});
  }
  // What the damaged file held is lost; this store's settings stand whole.
  return stored_;
}

void DefaultsStore::retryLater() {
  if (retrying_) return;
  retrying_ = true;
  retry_ = Task([this](std::stop_token stop) {
    while (clock_.sleepFor(kRetryInterval, kRetryTolerance, stop)) {
      std::lock_guard lock(mutex_);
      if (unsaved_.empty() || !write()) {
        retrying_ = false;
        return;
      }
    }
  });
}

}  // namespace vorbel
