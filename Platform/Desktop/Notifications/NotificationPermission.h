#pragma once
// Posts through the desktop's notification centre, asking it once, on the first post, whether
// notifications may be shown. Posts made while that question is open wait and are delivered in
// order (or dropped) when the answer comes, each only if it is still wanted then; after a refusal every post looks at the centre
// again, so notifications allowed later are shown without a restart. Every post is logged as
// posted, failed or dropped under "alerts". Each owner keeps its own permission object.
#include <functional>
#include <memory>

#include "MonitorModel/NotificationPoster.h"
#include "Platform/Desktop/Notifications/NotificationCenter.h"

namespace vorbel {

class NotificationPermission final : public NotificationPoster {
 public:
  enum class Answer { unasked, asking, allowed, refused };
  // Whether the notification was shown: true once the centre took it, false when it was
  // refused or dropped. Called on the thread the centre answers on.
  using Outcome = std::function<void(bool shown)>;

  // `center` must outlive this object and every answer it still owes.
  explicit NotificationPermission(NotificationCenter& center);
  ~NotificationPermission() override;

  void post(const OutgoingNotification& notification) override;
  void postWhileWanted(const OutgoingNotification& notification, StillWanted stillWanted) override;
  // Posts as above and tells `outcome` how it went.
  void post(const OutgoingNotification& notification, Outcome outcome, StillWanted stillWanted = {});
  Answer answer() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace vorbel
