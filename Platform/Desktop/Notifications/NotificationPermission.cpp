#include "Platform/Desktop/Notifications/NotificationPermission.h"

#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Base/Log.h"

namespace vorbel {

namespace {

const Logger& log() {
  static const Logger logger("alerts");
  return logger;
}

// Why a notification was not posted, as the log tells it.
constexpr std::string_view turnedOff = "Notifications are off for Vorbel";
constexpr std::string_view noServer = "No notification service answered";
constexpr std::string_view unwanted = "No longer wanted";

// One post with whoever wants to know how it went.
struct Posting {
  OutgoingNotification notification;
  NotificationPermission::Outcome outcome;
  NotificationPoster::StillWanted stillWanted;

  bool wanted() const { return !stillWanted || stillWanted(); }
  void tell(bool shown) const {
    if (outcome) outcome(shown);
  }
  void reportNotPosted(std::string_view why) const {
    log().notice("{}; not posted: {}, {}", why, notification.title, notification.body);
    tell(false);
  }
};

}  // namespace

// Shared with the centre's pending answers; the lock is never held across a call into the
// centre or the log.
struct NotificationPermission::State : std::enable_shared_from_this<State> {
  explicit State(NotificationCenter& c) : center(c) {}

  NotificationCenter& center;
  mutable std::mutex mutex;
  Answer answer = Answer::unasked;
  std::vector<Posting> pending;

  // Settles the answer and hands back what waited for it.
  std::vector<Posting> settle(Answer settled) {
    std::lock_guard lock(mutex);
    answer = settled;
    return std::exchange(pending, {});
  }

  // A post that waited may have lost its reason meanwhile: it is asked again as it goes out.
  void deliver(const Posting& p, std::function<void()> then = {}) {
    if (!p.wanted()) {
      p.reportNotPosted(unwanted);
      if (then) then();
      return;
    }
    center.add(p.notification, [p, then = std::move(then)](NotificationCenter::ErrorText error) {
      const OutgoingNotification& n = p.notification;
      if (error) log().error("Could not post {}: {}", n.title, *error);
      else log().notice("Posted: {}, {}", n.title, n.body);
      p.tell(!error);
      if (then) then();
    });
  }

  // Delivers the list from `index` on, each after the previous one was answered.
  void deliverInOrder(std::shared_ptr<std::vector<Posting>> list, std::size_t index) {
    if (index >= list->size()) return;
    deliver((*list)[index], [self = shared_from_this(), list, index] { self->deliverInOrder(list, index + 1); });
  }

  void ask() {
    center.requestAuthorization([self = shared_from_this()](bool granted, NotificationCenter::ErrorText error) {
      if (error) log().error("Could not ask to post notifications: {}", *error);
      const bool allowed = granted && !error;
      auto taken = std::make_shared<std::vector<Posting>>(self->settle(allowed ? Answer::allowed : Answer::refused));
      if (allowed) return self->deliverInOrder(taken, 0);
      for (const Posting& p : *taken) p.reportNotPosted(error ? noServer : turnedOff);
    });
  }

  void recheck(const Posting& p) {
    center.authorizationStatus([self = shared_from_this(), p](NotificationAuthorization status) {
      if (status == NotificationAuthorization::unreachable) return p.reportNotPosted(noServer);
      if (status == NotificationAuthorization::denied) return p.reportNotPosted(turnedOff);
      {
        std::lock_guard lock(self->mutex);
        self->answer = Answer::allowed;
      }
      self->deliver(p);
    });
  }
};

NotificationPermission::NotificationPermission(NotificationCenter& center)
    : state_(std::make_shared<State>(center)) {}

NotificationPermission::~NotificationPermission() = default;

NotificationPermission::Answer NotificationPermission::answer() const {
  std::lock_guard lock(state_->mutex);
  return state_->answer;
}

void NotificationPermission::post(const OutgoingNotification& n) { post(n, {}); }

void NotificationPermission::postWhileWanted(const OutgoingNotification& n, StillWanted stillWanted) {
  post(n, {}, std::move(stillWanted));
}

void NotificationPermission::post(const OutgoingNotification& n, Outcome outcome, StillWanted stillWanted) {
  Posting posting{n, std::move(outcome), std::move(stillWanted)};
  Answer seen;
  {
    std::lock_guard lock(state_->mutex);
    seen = state_->answer;
    if (seen == Answer::unasked) state_->answer = Answer::asking;
    if (seen == Answer::unasked || seen == Answer::asking) state_->pending.push_back(posting);
  }
  switch (seen) {
    case Answer::unasked: state_->ask(); break;
    case Answer::asking: break;
    case Answer::allowed: state_->deliver(posting); break;
    case Answer::refused: state_->recheck(posting); break;
  }
}

}  // namespace vorbel
