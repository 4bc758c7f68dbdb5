/*
 * Keeps one comparison of recorded requests on the main thread and everything shown around it:
 * selection, pin, status line and slowdown notices. An import loads on a reader thread and posts
 * its result back; a follow starts as a candidate session and takes over when its first update is
 * accepted. Both carry the value generation_ had when they began, and cancelLoading replaces
 * generation_, so late results are recognised and dropped. Once promoted, a session is known by
 * sessionID_ instead. New comparisons go through setComparison, after which selection and pin are
 * brought into line and notifySlowdown may report.
 */
#include "MonitorModel/Review/RunReview.h"

#include "Platform/Base/Base64.h"
#include "Platform/Base/LocaleInfo.h"
#include "Platform/Base/NumberText.h"
#include "Platform/Base/Sha256.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vorbel {
namespace {

// Shown for a failed load whatever its failure was. The limits are written out by hand, so they
// must be kept in step with the loader.
constexpr std::string_view importFailed =
    "Choose a folder of complete, real version 2 benchmark JSONL files (up to 512 files, 16 MB total).";
// Starts with a space because apply puts the count in front: 3 skipped files give "3 unreadable or
// unsupported files skipped. ..."
constexpr std::string_view skippedText =
    " unreadable or unsupported files skipped. Timings are available; comparisons need a complete series.";
constexpr std::string_view nothingObserved = "The new folder has no observed requests. Still following the previous folder.";
constexpr std::string_view incomplete = "An earlier request is incomplete. Warm comparisons are paused.";
constexpr std::string_view followingStopped = "Following stopped. Choose an accessible recorder folder within the import limits.";
constexpr std::string_view couldNotFollow =
    "Could not follow the selected folder. Check access, the recording format and import limits.";

// A double as its shortest decimal text, always with a fraction ("42.0", "3.25").
std::string shortestDouble(double value) {
  std::string text = fmt::format("{}", value);
  // Whole numbers print without a point, so 42 becomes "42.0"; an exponent, "nan" or "inf" is
  // caught by the letters e, n and i and stays as it is. The text goes into identity's hash, so
  // another format would change every stored identity.
  if (text.find_first_of(".eni") == std::string::npos) text += ".0";
  return text;
}

double secondsSince1970(WallTime t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

// Same runs and skipped count under another confirmation. Trends and median are not carried over,
// so they come from the constructor.
RecordedComparison rebuilt(const RecordedComparison& c, bool confirmed) {
  return RecordedComparison(c.runs, confirmed, c.skippedFiles);
}

}  // namespace

// The stored switches go straight into the members, as the setters would write them back; a
// missing key counts as off. canFollow_ starts false, so follow does nothing until
// setCanFollow(true).
RunReview::RunReview(Services services)
    : services_(std::move(services)), self_(std::make_shared<RunReview*>(this)), generation_(Uuid::random()) {
  showsLive_ = services_.defaults.boolValue(showsLiveKey).value_or(false);
  notifies_ = services_.defaults.boolValue(notifiesKey).value_or(false);
  notifiesNow_->set(notifies());
}

// self_ goes first: whatever is still queued for the main thread then finds its weak pointer
// expired and does nothing. Resetting the reader and stopping the sessions joins their threads, so
// this can wait for a load that is slow to notice its stop.
RunReview::~RunReview() {
  self_.reset();
  reader_.reset();
  if (candidate_.get()) candidate_.get()->stop();
  if (session_.get()) session_.get()->stop();
}

// Derived values.

std::optional<RecordedRequest> RunReview::selectedRequest() const {
  const auto& c = comparison();
  // An index of 0 does not prove that a run exists: it is also the value used for an empty
  // comparison.
  if (!c || index() < 0 || std::size_t(index()) >= c->runs.size()) return std::nullopt;
  return c->runs[std::size_t(index())];
}

RecordedComparison::Trend RunReview::selectedTrend() const {
  const auto& c = comparison();
  if (!c || index() < 0 || std::size_t(index()) >= c->trends.size()) return RecordedComparison::Trend::unpaired;
  return c->trends[std::size_t(index())];
}

std::optional<std::string> RunReview::selectedDeltaText() const {
  using Trend = RecordedComparison::Trend;
  const auto request = selectedRequest();
  const auto& c = comparison();
  const Trend trend = selectedTrend();
  // A median of 0 or less compares with nothing (it would divide by zero).
  if (!request || !request->rate || !c || !c->baselineMedian || !(*c->baselineMedian > 0) || trend == Trend::unpaired ||
      trend == Trend::baseline) {
    return std::nullopt;
  }
  const double rate = *request->rate, median = *c->baselineMedian;
  if (rate == median) return "At warm median";
  const double d = std::abs(rate / median - 1) * 100;
  const std::string percent = d < 0.1 ? "<0.1" : groupedDecimal(d, 1, currentNumberLocaleId());
  return percent + "% " + (rate < median ? "below" : "above") + " warm median";
}

// While following, a pin is found again through matches, so a request that does not even match
// itself could never be found and is refused.
bool RunReview::canPin() const {
  const auto request = selectedRequest();
  if (!request || !request->modelIdentity()) return false;
  return !isFollowing() || request->matches(*request);
}

// During a follow the same model is not enough: the selected request must also match the pinned
// one.
bool RunReview::isPinnedSelection() const {
  const auto request = selectedRequest();
  if (!request || !pinnedModel() || pinnedModel() != request->modelIdentity()) return false;
  return !isFollowing() || (pinnedRequest_.get() && pinnedRequest_.get()->matches(*request));
}

std::optional<std::int64_t> RunReview::pinnedRowIndex() const {
  const auto& c = comparison();
  if (!c) return std::nullopt;
  // A follow looks for the newest run that matches the pinned request; otherwise the row is found
  // from the pinned model and the current selection.
  if (isFollowing() && pinnedRequest_.get()) return c->latestMatch(*pinnedRequest_.get());
  return c->pinnedIndex(pinnedModel(), index());
}

bool RunReview::confirmationShown() const { return comparison() ? comparison()->confirmed : followConfirmed(); }

// Settings.

void RunReview::setShowsLive(bool value) {
  showsLive_ = value;
  services_.defaults.set(showsLiveKey, value);
  if (!value) stopFollowing();
}

// Not stored, unlike the other two switches: the owner has to set it again for every new
// RunReview.
void RunReview::setCanFollow(bool value) {
  canFollow_ = value;
  if (!value) stopFollowing();
}

void RunReview::setNotifies(bool value) {
  notifies_ = value;
  notifiesNow_->set(value);
  services_.defaults.set(notifiesKey, value);
}

// Loading and following.

void RunReview::cancelLoading() {
  // Ends a pending import or candidate but leaves a promoted session and its comparison alone.
  if (candidate_.get()) candidate_.get()->stop();
  candidate_.modify([](auto& c) { c.reset(); });
  reader_.reset();  // asks the reader to stop; its result comes back stale
  // Makes every token taken earlier stale, including that of a result already queued and of a
  // folder dialog still open.
  generation_ = Uuid::random();
  importing_ = false;
}

// Clears the review but keeps the switches and showsDetails_. With sessionID_ empty and
// generation_ new, an update still queued fails its check in followUpdate. Promotion also runs
// this, so followUpdate sets the new session's state afterwards.
void RunReview::reset() {
  cancelLoading();
  sessionID_.reset();
  inspectedID_ = std::nullopt;
  if (session_.get()) session_.get()->stop();
  session_.modify([](auto& s) { s.reset(); });
  active_ = {};
  followConfirmed_ = false;
  pinnedRequest_.modify([](auto& r) { r.reset(); });
  unavailableNotice_ = false;
  pinnedModel_ = std::nullopt;
  setComparison(std::nullopt);
  index_ = 0;
  importing_ = false;
  message_ = std::nullopt;
}

// A running session takes its comparison and pin with it; a mere candidate is cancelled and what
// is on screen stays. With neither, nothing happens, so a plain import keeps loading.
void RunReview::stopFollowing() {
  if (session_.get()) {
    reset();
  } else if (candidate_.get()) {
    cancelLoading();
  }
}

void RunReview::chooseFolder(bool follow) {
  // Compared again after the dialog: if a load was started or cancelled while it was open, the
  // choice is dropped.
  const Uuid asked = generation_;
  if (!services_.chooser) return;
  const auto folder = services_.chooser->chooseFolder(follow ? "Follow Folder" : "Review folder");
  if (!folder || generation_ != asked) return;
  if (follow) {
    this->follow(*folder, false);
  } else {
    importFolder(*folder, false);
  }
}

// A follow in progress goes on until the import has succeeded, so a failed import costs the user
// only a message.
void RunReview::importFolder(const std::filesystem::path& folder, bool confirmed) {
  cancelLoading();
  message_ = std::nullopt;
  importing_ = true;
  // Must be taken after cancelLoading, which has just changed generation_; an earlier copy would
  // make this import's own result stale.
  const Uuid token = generation_;
  std::weak_ptr<RunReview*> weak = self_;
  reader_ = std::make_unique<std::jthread>([folder, confirmed, token, weak, load = services_.load,
                                            &main = services_.main](std::stop_token stop) {
    // The worker uses its own copies of folder, flag and loader and leaves the review's state to
    // the posted closure, which runs on the main thread.
    auto result = std::make_shared<Expected<RecordedComparison, RecordedRequestFailure>>(load(folder, confirmed, stop));
    main.post([weak, token, result] {
      const auto self = weak.lock();
      if (!self) return;
      RunReview& review = **self;
      if (review.generation_ != token) return;  // a newer attempt, a cancel or a reset
      review.reader_.reset();  // joins: the reader has posted this and is returning
      review.importing_ = false;
      if (!*result) {
        review.message_ = std::string(importFailed);
        return;
      }
      // Must come before apply: if a session is running this clears the whole review, and would
      // take the new comparison with it.
      review.stopFollowing();
      review.apply(std::move(**result));
      // No earlier starts are passed, so just the remembered episodes hold a notice back.
      review.notifySlowdown(*review.comparison(), {});
    });
  });
}

void RunReview::apply(RecordedComparison comparison) {
  unavailableNotice_ = false;
  index_ = comparison.runs.empty() ? 0 : int(comparison.runs.size()) - 1;
  // Read before the move below, which leaves the parameter unusable.
  const std::int64_t skipped = comparison.skippedFiles;
  setComparison(std::move(comparison));
  if (pinnedModel()) {
    const auto& runs = this->comparison()->runs;
    // A pin survives an import if some run of the new comparison has the same model.
    if (std::none_of(runs.begin(), runs.end(), [&](const RecordedRequest& r) { return r.modelIdentity() == pinnedModel(); })) {
      pinnedModel_ = std::nullopt;
    }
  }
  message_ = skipped != 0 ? std::optional(std::to_string(skipped) + std::string(skippedText)) : std::nullopt;
  showsDetails_ = true;
}

void RunReview::follow(const std::filesystem::path& folder, bool confirmed) {
  if (!showsLive() || !canFollow()) return;
  cancelLoading();
  const Uuid token = generation_;
  message_ = std::nullopt;
  importing_ = true;
  std::weak_ptr<RunReview*> weak = self_;
  // The handler cannot change its own captures when called, so the flag it clears lives behind a
  // pointer, one for each attempt.
  auto first = std::make_shared<bool>(true);
  auto session = std::make_shared<RecorderFollowSession>(
      folder, services_.continuous, services_.wall, services_.main,
      [weak, token, confirmed, first](RecorderFolder::Update update) {
        if (const auto self = weak.lock()) (*self)->followUpdate(std::move(update), token, confirmed, *first);
      },
      [weak, token] {
        if (const auto self = weak.lock()) (*self)->followFailed(token);
      });
  // Held as a candidate: the current session and comparison stay until the first update is
  // accepted.
  candidate_.modify([&](auto& c) { c = std::move(session); });
}

// The first update decides whether the candidate replaces what is shown; later ones refresh the
// comparison.
void RunReview::followUpdate(RecorderFolder::Update update, const Uuid& token, bool confirmed, bool& first) {
  if (first) {
    if (generation_ != token || !candidate_.get()) return;
    // A folder without requests does not push out a working session. With no session to lose, it
    // is promoted and watched until something appears.
    if (session_.get() && !update.measured && update.active.empty()) {
      cancelLoading();
      message_ = std::string(nothingObserved);
      return;
    }
    // Taken out of candidate_ before reset, whose cancelLoading would otherwise stop the very
    // session being promoted.
    std::shared_ptr<RecorderFollowSession> promoted = candidate_.get();
    candidate_.modify([](auto& c) { c.reset(); });
    reset();
    sessionID_ = token;
    session_.modify([&](auto& s) { s = std::move(promoted); });
    followConfirmed_ = confirmed;
  }
  const bool wasFirst = std::exchange(first, false);
  // generation_ no longer serves as the check here, since reset and any later import change it
  // while the session goes on.
  if (sessionID_ != token) return;
  active_ = std::move(update.active);
  if (!update.measured) return;
  // Collected before the comparison is replaced, so that notifySlowdown can leave out slowdowns at
  // requests already shown.
  std::set<WallTime> previous;
  if (comparison()) {
    for (const RecordedRequest& r : comparison()->runs) previous.insert(r.start);
  }
  RecordedComparison measured = followConfirmed() ? std::move(*update.measured) : rebuilt(*update.measured, false);
  message_ = measured.skippedFiles >= 1 ? std::optional(std::string(incomplete)) : std::nullopt;
  setComparison(std::move(measured));
  const auto& runs = comparison()->runs;
  // Looks the inspected request up by ID, because its row may have moved. If it is gone, the
  // selection returns to the newest run.
  const auto inspected = inspectedID()
                             ? std::find_if(runs.begin(), runs.end(), [&](const RecordedRequest& r) { return r.sessionID == *inspectedID(); })
                             : runs.end();
  if (inspected == runs.end()) {
    followLatest();
  } else {
    index_ = int(inspected - runs.begin());
  }
  // Slowdowns already in the folder at the first update are not announced.
  if (!wasFirst) notifySlowdown(*comparison(), previous);
}

// Losing the running session clears the review; a failed candidate leaves the present session
// untouched. Any other token is stale. The message is set last because reset clears it.
void RunReview::followFailed(const Uuid& token) {
  if (sessionID_ == token) {
    reset();
    message_ = std::string(followingStopped);
  } else if (generation_ == token) {
    cancelLoading();
    message_ = std::string(couldNotFollow);
  }
}

void RunReview::setComparison(std::optional<RecordedComparison> comparison) {
  comparison_.modify([&](auto& c) { c = std::move(comparison); });
}

// Selection and pins.

void RunReview::select(int row) {
  const auto& c = comparison();
  if (!c || row < 0 || std::size_t(row) >= c->runs.size()) return;
  index_ = row;
  // During a follow this holds the request through later updates, even if it is the newest row,
  // until followLatest.
  inspectedID_ = isFollowing() ? std::optional(c->runs[std::size_t(row)].sessionID) : std::nullopt;
}

void RunReview::followLatest() {
  inspectedID_ = std::nullopt;
  index_ = comparison() && !comparison()->runs.empty() ? int(comparison()->runs.size()) - 1 : 0;
}

void RunReview::pin(bool on) {
  const auto request = selectedRequest();
  // canPin also proves that request has a value. Asking to pin a request that cannot be pinned
  // removes the existing pin.
  pinnedModel_ = on && canPin() ? request->modelIdentity() : std::nullopt;
  pinnedRequest_.modify([&](auto& r) { r = pinnedModel() ? request : std::nullopt; });
}

void RunReview::setConfirmed(bool value) {
  // Kept for the updates to come, which are rebuilt without confirmation while this is off.
  if (isFollowing()) followConfirmed_ = value;
  if (!comparison()) return;
  setComparison(rebuilt(*comparison(), value));
  if (!isFollowing()) notifySlowdown(*comparison(), {});
}

// Slowdown notices.

std::string RunReview::identity(const RecordedRequest& r) {
  // Names a request across launches: the hash is remembered in the defaults and carried by
  // notices. Changing a field or its order would make old episodes look new and leave older
  // notices without a matching row. A missing rate counts as 0.0.
  const std::string text = r.modelIdentity().value_or("") + "|" + shortestDouble(secondsSince1970(r.start)) + "|" +
                           std::to_string(r.requestMs) + "|" + std::to_string(r.completionMs) + "|" +
                           shortestDouble(r.rate.value_or(0.0));
  const Sha256Digest digest = sha256(text);
  return base64Encode(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

// Returns rows of comparison.runs and remembers them in the same call, so asking twice gives
// nothing the second time.
std::vector<std::int64_t> RunReview::newEpisodes(const RecordedComparison& comparison,
                                                 const std::set<WallTime>& previousStarts) {
  std::vector<std::string> notified;
  if (const auto stored = services_.defaults.array(notifiedEpisodesKey)) {
    for (const auto& v : *stored) {
      if (v.is_string()) notified.push_back(v.get<std::string>());
    }
  }
  std::vector<std::int64_t> fresh;
  for (std::int64_t i : comparison.slowdownOnsets()) {
    const RecordedRequest& r = comparison.runs[std::size_t(i)];
    if (!previousStarts.empty() && previousStarts.contains(r.start)) continue;
    std::string k = identity(r);
    if (std::find(notified.begin(), notified.end(), k) != notified.end()) continue;
    notified.push_back(std::move(k));
    fresh.push_back(i);
  }
  if (!fresh.empty()) {
    // The oldest go first: 256 remembered and 2 fresh make 258, so the first 2 are dropped.
    const std::size_t drop = notified.size() > rememberedEpisodes ? notified.size() - rememberedEpisodes : 0;
    services_.defaults.set(notifiedEpisodesKey,
                           DefaultsStore::Array(notified.begin() + std::ptrdiff_t(drop), notified.end()));
  }
  return fresh;
}

void RunReview::notifySlowdown(const RecordedComparison& comparison, const std::set<WallTime>& previousStarts) {
  // Tested before newEpisodes, so episodes met while notices are off are not marked as notified.
  if (!notifies() || services_.isCheckRun) return;
  // Remembers the episodes before posting: a notice dropped later is not tried again.
  const std::vector<std::int64_t> episodes = newEpisodes(comparison, previousStarts);
  if (episodes.empty()) return;
  const std::string last = comparison.trends.empty() ? "finished" : std::string(rawValue(comparison.trends.back()));
  OutgoingNotification n{std::string(notificationIdentifier),
                       "Slowdown in recorded requests",
                       std::to_string(episodes.size()) + " new sustained slowdown " +
                           (episodes.size() == 1 ? "episode" : "episodes") + " in the recording. Final request: " + last + ".",
                       {{std::string(requestKey), identity(comparison.runs[std::size_t(episodes.back())])}},
                       false};
  // Asking the desktop whether it may show notices can take a while: one turned off meanwhile is dropped.
  if (services_.notifications) {
    services_.notifications->postWhileWanted(n, wantedWhile<bool>(notifiesNow_, [](bool on) { return on; }));
  }
}

// Notices carry a hash, not a row, so every run is hashed until one agrees. During a follow,
// select then holds that request. If none agrees, the details close and the unavailable notice
// shows.
void RunReview::showRequest(const std::string& wanted) {
  if (const auto& c = comparison()) {
    for (std::size_t i = 0; i < c->runs.size(); ++i) {
      if (identity(c->runs[i]) != wanted) continue;
      unavailableNotice_ = false;
      select(int(i));
      showsDetails_ = true;
      return;
    }
  }
  unavailableNotice_ = true;
  showsDetails_ = false;
}

}  // namespace vorbel
