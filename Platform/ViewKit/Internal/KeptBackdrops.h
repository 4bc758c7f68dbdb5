#pragma once
// What lies beneath a moving layer host, kept at the device's resolution: while only the host's
// layers change there, a frame copies those pixels back and draws the host and the views above
// it, instead of drawing again every view beneath it (tile backgrounds, wells, grids, labels).
//
// A window's frame draws the graph with a painter on an image (the window's backing store).
// When a drawing pass reaches a host that moves, the pixels of its area within the pass's
// dirty rectangle are what the views drawn before it made: they are copied aside. A later pass
// whose dirty rectangle lies wholly within what was copied starts from that copy and skips
// every view drawn before the host. Any damage in the area other than the host's own (a view
// beneath or above changed, moved, came or went: a move damages where the view was and where
// it is), or a new scale or transform, drops the copy. Views that paint under their children
// themselves (a shadow, a button's bezel) or an ancestor drawing through a picture of its own
// (an antialiased clip, a fading group) keep no copy: the pass could not skip them exactly.
//
// A host may keep a second picture further on, inside its own drawing: beneath the first of its
// layers that moves, holding the still layers drawn before it too, so that a frame skips those as
// well. What the host drew before that point only the host can tell still shows: it is asked
// before a pass starts from that picture, and lets it go when the moving layers begin elsewhere;
// the picture at its start stays.
//
// At most the graph's own area in device pixels is kept, so memory stays bounded.
#include "Platform/ViewKit/Geometry.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QTransform>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace vorbel {

struct Node;
class KeptBackdrops;

// One drawing pass of the graph over a dirty rectangle, as the views see it.
struct BackdropPass {
  KeptBackdrops* owner = nullptr;
  QPainter* painter = nullptr;
  QImage* device = nullptr;  // the image the painter paints, in device pixels
  QTransform toDevice;       // from the graph's points to the device's pixels
  QRect dirty;               // the device pixels the pass redraws
  // While set, the pass starts from the kept picture beneath this host: the views drawn before
  // it are skipped, and the picture is copied back where the host begins.
  const Node* resumeAt = nullptr;
  std::size_t picture = 0;
  bool inside = false;       // the picture is the one kept inside the host (see resumesInside)
  bool fromPicture = false;  // started from a kept picture: nothing to keep
  std::vector<const Node*> hostsDrawn;  // the hosts drawn so far, beneath those to come
  // The views from the graph's root down to `resumeAt` (kept with its picture: a view's
  // ancestors stay for its life), and how far down them the pass went.
  std::shared_ptr<const std::vector<const Node*>> wayToResume;
  std::size_t wayTaken = 0;

  // Whether `node`, reached while the pass resumes, is `resumeAt` or holds it (the pass goes
  // into it then). The pass reaches the children of the views on the way alone, so each is
  // told apart by the next view on the way, however deep the host lies.
  bool leadsToResume(const Node& node);
};

class KeptBackdrops {
 public:
  // Begins a pass of a graph `graphSize` points large over `dirty` (points) with `painter` at
  // the graph's origin: one that draws on an image, starting from a kept picture when one holds
  // the whole dirty rectangle. Absent when the painter draws elsewhere or the rectangle's edges
  // fall inside device pixels (nothing kept then).
  std::optional<BackdropPass> begin(QPainter& painter, const Rect& dirty, Size graphSize);
  // At a host reached in a pass, drawn with `painter`: in a pass not started from a picture,
  // keeps what lies beneath a host that `moves` (when `painter` is the pass's own, not one of a
  // picture drawn aside), and notes the host as beneath those drawn after it.
  void reached(const Node& host, BackdropPass& pass, const QPainter& painter, bool moves);
  // Inside a moving host reached in a pass (after `reached`), at the point `inside` of its own
  // drawing: keeps what lies there too, also in a pass that started from the picture beneath
  // it. `fresh`: the host's drawing before that point changed since it was last kept there.
  // `stillShows` tells, before a pass starts from that picture, whether the host's drawing
  // before that point still shows what it showed.
  void keepInside(const Node& host, BackdropPass& pass, const QPainter& painter, const void* inside, bool fresh,
                  std::function<bool()> stillShows);
  // The point inside its host where the picture a pass starts from was kept; null when it starts
  // at the host, which then copies it back as it is reached.
  const void* resumesInside(const BackdropPass& pass) const;
  // Whether the pass started from the picture at the start of `host`.
  bool startedAt(const BackdropPass& pass, const Node& host) const;
  // At `pass.resumeAt`, or at the point inside it: copies the kept picture back within the
  // pass's dirty rectangle.
  void restore(BackdropPass& pass);
  // Drops the picture the pass meant to start from: its host was not reached.
  void drop(const BackdropPass& pass);
  // Something in `area` (points) changed; `source` is a host whose own layers did, which only
  // the pictures of hosts drawn above it hold.
  void damaged(const Rect& area, const Node* source = nullptr);
  void forget(const Node& host);
  // Lets go of what is kept inside `host`, keeping what lies beneath it.
  void forgetInside(const Node& host);
  void clear() { kept_.clear(); }
  std::size_t keptPixels() const;

 private:
  struct Picture {
    const Node* host = nullptr;
    std::weak_ptr<Node*> alive;  // expires with the host
    std::shared_ptr<const std::vector<const Node*>> way;  // from the graph's root down to the host
    Rect area;       // points
    QRect pixels;    // device pixels
    QTransform toDevice;
    QImage image;    // the pixels of `pixels`
    QRegion held;    // the device pixels copied since the picture was last dropped
    std::vector<const Node*> beneath;  // the hosts drawn before it where it was copied
    // The same pixels as they were at a point inside the host's own drawing.
    const void* inside = nullptr;
    QRect insidePixels;  // device pixels, within `pixels`: where passes copied
    QImage insideImage;  // the pixels of `insidePixels`
    QRegion insideHeld;  // within `held`
    std::function<bool()> stillShows;
    void letGo() {
      held = QRegion();
      insideHeld = QRegion();
    }
  };
  void keepBeneath(const Node& host, BackdropPass& pass, const QPainter& painter);
  Picture* pictureOf(const Node& host);
  std::vector<Picture> kept_;
  QRect graphPixels_;
};

// Whether `node` is `inner` or holds it.
bool holdsNode(const Node& node, const Node& inner);
// How many views the passes of this thread looked at so far to tell whether they lead to the
// host a kept picture lies beneath: for tests.
std::uint64_t viewsLookedAtOnTheWay();

}  // namespace vorbel
