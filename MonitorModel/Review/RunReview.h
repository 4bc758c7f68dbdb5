#pragma once
// The recorded request review: a folder of recorded benchmark requests read once (an import)
// or followed while the recorder writes, the comparison that results, which request is
// selected, which model is pinned to the menu bar, one status line, and the slowdown
// notifications. One per process, on the main thread; reading runs on worker threads whose
// results carry the attempt they belong to and are dropped once a newer attempt, a cancel or a
// reset came in between.
#include "MonitorModel/NotificationPoster.h"
#include "MonitorModel/Review/RecorderFollowSession.h"
#include "MonitorModel/SwitchesNow.h"
#include "Platform/Base/DefaultsStore.h"
#include "Platform/Base/Observable.h"
#include "Platform/Base/Uuid.h"
#include "ZidedezUzar/LocalAI/RecordedComparison.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vorbel {

// The folder dialog (directories only); none when the user cancels.
class ReviewFolderChooser {
 public:
  virtual ~ReviewFolderChooser() = default;
  virtual std::optional<std::filesystem::path> chooseFolder(const std::string& prompt) = 0;
};

class RunReview : public Observable {
 public:
  using Loader = std::function<Expected<RecordedComparison, RecordedRequestFailure>(const std::filesystem::path&, bool,
                                                                                    std::stop_token)>;
  struct Services {
    DefaultsStore& defaults;
    MainExecutor& main;
    const Clock& continuous;
    const WallClock& wall;
    NotificationPoster* notifications = nullptr;  // the permission and the centre
    ReviewFolderChooser* chooser = nullptr;
    bool isCheckRun = false;
    Loader load = RecordedComparison::load;
  };
  static constexpr std::string_view showsLiveKey = "showsLiveRunner";
  static constexpr std::string_view notifiesKey = "notifiesRecordedSlowdown";
  static constexpr std::string_view notifiedEpisodesKey = "notifiedRecordedEpisodes";
  static constexpr std::size_t rememberedEpisodes = 256;
  static constexpr std::string_view notificationIdentifier = "recorded-run-slowdown";
  static constexpr std::string_view requestKey = OutgoingNotification::recordedRequestKey;

  explicit RunReview(Services services);
  ~RunReview();

  // What the views read.
  const std::optional<RecordedComparison>& comparison() const { return comparison_.get(); }
  int index() const { return index_.get(); }
  const std::optional<std::string>& message() const { return message_.get(); }
  bool unavailableNotice() const { return unavailableNotice_.get(); }
  bool importing() const { return importing_.get(); }
  bool showsDetails() const { return showsDetails_.get(); }
  bool showsLive() const { return showsLive_.get(); }
  bool canFollow() const { return canFollow_.get(); }
  bool notifies() const { return notifies_.get(); }
  bool isFollowing() const { return session_.get() != nullptr; }
  bool hasCandidate() const { return candidate_.get() != nullptr; }
  const std::vector<RecorderFolder::Progress>& active() const { return active_.get(); }
  bool followConfirmed() const { return followConfirmed_.get(); }
  const std::optional<std::string>& pinnedModel() const { return pinnedModel_.get(); }
  const std::optional<Uuid>& inspectedID() const { return inspectedID_.get(); }

  std::optional<RecordedRequest> selectedRequest() const;
  RecordedComparison::Trend selectedTrend() const;
  std::optional<std::string> selectedDeltaText() const;
  bool isInspecting() const { return isFollowing() && inspectedID().has_value(); }
  bool isPinned() const { return pinnedModel().has_value(); }
  bool canPin() const;
  bool isPinnedSelection() const;
  std::optional<std::int64_t> pinnedRowIndex() const;
  // The confirmation switch: the comparison's when there is one, else the follow's.
  bool confirmationShown() const;

  // What the views and the app do.
  void chooseFolder(bool follow);
  void importFolder(const std::filesystem::path& folder, bool confirmed);
  void follow(const std::filesystem::path& folder, bool confirmed);
  void cancelLoading();
  void reset();
  void stopFollowing();
  void select(int row);
  void followLatest();
  void pin(bool on);
  void setPinned(bool on) { pin(on); }
  void setConfirmed(bool value);
  void setShowsLive(bool value);
  void setCanFollow(bool value);
  void setNotifies(bool value);
  void setShowsDetails(bool value) { showsDetails_ = value; }
  void setUnavailableNotice(bool value) { unavailableNotice_ = value; }

  // Slowdown notices.
  static std::string identity(const RecordedRequest& request);
  std::vector<std::int64_t> newEpisodes(const RecordedComparison& comparison, const std::set<WallTime>& previousStarts);
  void notifySlowdown(const RecordedComparison& comparison, const std::set<WallTime>& previousStarts);
  // A click on a slowdown notice.
  void showRequest(const std::string& identity);

 private:
  struct Reader;
  void apply(RecordedComparison comparison);
  void followUpdate(RecorderFolder::Update update, const Uuid& token, bool confirmed, bool& first);
  void followFailed(const Uuid& token);
  void setComparison(std::optional<RecordedComparison> comparison);

  Services services_;
  std::shared_ptr<RunReview*> self_;  // handlers hold it weakly: gone with the model
  Observed<std::optional<RecordedComparison>> comparison_{registrar()};
  Observed<int> index_{registrar(), 0};
  Observed<std::optional<Uuid>> inspectedID_{registrar()};
  Observed<std::optional<std::string>> message_{registrar()};
  Observed<bool> unavailableNotice_{registrar(), false};
  Observed<bool> importing_{registrar(), false};
  Observed<bool> showsDetails_{registrar(), true};
  Observed<bool> showsLive_{registrar(), false};
  Observed<bool> canFollow_{registrar(), false};
  Observed<std::shared_ptr<RecorderFollowSession>> session_{registrar()};
  Observed<std::shared_ptr<RecorderFollowSession>> candidate_{registrar()};
  Observed<std::vector<RecorderFolder::Progress>> active_{registrar()};
  Observed<std::optional<RecordedRequest>> pinnedRequest_{registrar()};
  Observed<bool> followConfirmed_{registrar(), false};
  Observed<std::optional<std::string>> pinnedModel_{registrar()};
  Observed<bool> notifies_{registrar(), false};
  // The notices' switch as the thread that posts a notice that waited reads it.
  std::shared_ptr<SwitchesNow<bool>> notifiesNow_ = std::make_shared<SwitchesNow<bool>>();
  std::optional<Uuid> sessionID_;
  Uuid generation_;
  std::unique_ptr<std::jthread> reader_;
};

}  // namespace vorbel
