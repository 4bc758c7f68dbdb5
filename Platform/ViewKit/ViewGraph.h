#pragma once
// The live tree of a view: keeps identity and state across updates, skips re-evaluating
// equal views, lays out, draws and answers the accessibility tree. One per window or picture.
#include "Platform/Base/DeadlineQueue.h"
#include "Platform/ViewKit/Animation/Transaction.h"
#include "Platform/ViewKit/View.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QPainter;

namespace vorbel {

struct Node;
struct PointerEvent;
struct KeyPress;
struct TextComposition;
struct TextInputState;
struct FocusStop;
struct DragItem;
struct Presentation;
struct MenuItem;
class ViewHost;
class KeptBackdrops;
enum class DropOperation;

enum class LifecyclePhase { disappear, appear, change };

class ViewGraph {
 public:
  explicit ViewGraph(EnvironmentValues environment = {});
  ~ViewGraph();
  ViewGraph(const ViewGraph&) = delete;
  ViewGraph& operator=(const ViewGraph&) = delete;

  const EnvironmentValues& environment() const { return *environment_; }
  void setEnvironment(EnvironmentValues environment);

  // Takes a new root view. True when something differs, so layout and drawing must run;
  // equal views (and unchanged environment and state) keep their nodes and layout.
  //
  // Animated changes: an update made inside withAnimation, or state written (or an observed
  // model changed) inside it, carries that transaction to the refresh that takes the change in
  // and to the layout after it, where the views that animate (View::animation, animatesMoves,
  // transition, animated scrolling) move on the window's layer engine. Each later layout
  // advances them to the engine's time, until they are still.
  bool update(const View& root);
  // Lets the tree go as closing the graph does (its views disappear, their tasks and deadline
  // threads end, what they present is taken down) and keeps the environment, the host and the
  // focused stop's id: the next update makes the tree anew, and the stop with that id takes the
  // focus back once it is laid out. For a window that closes and may show again.
  void release();
  // Whether the graph holds a tree: from the first update until a release.
  bool hasTree() const { return root_ != nullptr; }
  // Runs again the bodies whose state changed since the last update; true when any did.
  bool refresh();
  bool needsRefresh() const;
  // Called when a state write makes a refresh necessary (once until the next refresh).
  void setInvalidationHandler(std::function<void()> handler) { onInvalidate_ = std::move(handler); }
  // Where views' tasks hand their results (the main actor); it must outlive the graph.
  void setMainExecutor(MainExecutor* executor) { executor_ = executor; }
  MainExecutor* mainExecutor() const { return executor_; }
  // The one thread that waits for the views' deadlines on `clock` (see View::onDeadline),
  // made with the first; `clock` must outlive the graph.
  DeadlineQueue& deadlineQueue(const Clock& clock);

  Size sizeThatFits(ProposedSize proposal);
  Size idealSize() { return sizeThatFits(ProposedSize::unspecified()); }
  // Places the root at (0, 0) with the given size proposed, views that animate where they are
  // shown at the engine's time.
  void layout(Size size);
  // Whether a view moves: its place or look changes with time (the window's frames lay out and
  // draw it again until it is still).
  bool isAnimating() const;
  Size size() const { return size_; }

  // Whether a view must be placed again (a scroll, a view of its own) though none changed.
  bool needsLayout() const;
  // The area drawn differently since the last call (points), absent when nothing changed.
  std::optional<Rect> takeDamage();
  // The same as a few separate rectangles (none when nothing changed), for a window that
  // repaints only those.
  std::vector<Rect> takeDamagedAreas();

  // Draws in points: the painter's transform maps points to its pixels. With `dirty`, views
  // wholly outside it are skipped.
  void draw(QPainter& painter, std::optional<Rect> dirty = std::nullopt) const;
  // Whether the graph is drawn again and again (a window repainting what changed): views that
  // draw the same between changes (canvases) then keep a picture at the device's resolution
  // and copy it. A graph drawn once (a picture) draws every view directly.
  // Such a graph also keeps what lies beneath a moving layer host, so the host's frames start
  // from it (KeptBackdrops.h), when drawn band by band over whole device pixels of an image.
  void setKeepsPictures(bool keeps);
  AccessibilityNode accessibilityTree() const;
  // The laid-out frame of the first view with that accessibility identifier.
  std::optional<Rect> frameOf(const std::string& identifier) const;
  std::size_t nodeCount() const;

  // Events (Interaction.h); true when a view took the event.
  bool handlePointer(const PointerEvent& event);
  bool handleKey(const KeyPress& key);
  // The input method's side: the focused text field's caret and text, none while no text field
  // has the focus; and a composition sent to it (true when a field took it).
  std::optional<TextInputState> textInputState() const;
  bool compose(const TextComposition& composition);
  // Whether a view takes pointer events at `point`.
  bool hitTest(Point point) const;
  std::optional<std::string> tooltipAt(Point point) const;

  // Keyboard focus: the stops in view-tree order, moving along them (Tab), or to one by id.
  std::vector<FocusStop> focusStops() const;
  bool moveFocus(bool backward);
  bool focus(const std::string& id);
  void clearFocus();
  std::optional<std::string> focusedId() const;
  // Whether the keys typed reach this graph, as while its window has the keyboard focus. While
  // they go elsewhere (another window, a popover it opened), the focused view keeps the focus
  // but wears no ring: only the view that takes the keys shows one.
  void setReceivesKeys(bool receives);
  // The focused view finishes an edit in progress and keeps focus: a text field commits what
  // was typed. A click outside it does this too; a host calls it when its window hides.
  void endEditing();

  // Drags coming from the hosting window (another window's drag, or one of this graph's).
  DropOperation dragMoved(Point point, const std::vector<DragItem>& items);
  void dragExited();
  bool drop(Point point, const std::vector<DragItem>& items);

  // The window that hosts the graph (menus, presentations, drags); it must outlive the graph.
  void setHost(ViewHost* host);
  // What the views present now (popovers, sheets, dialogs), in view-tree order.
  std::vector<Presentation> presentations() const;
  // The menu a view asked for last when there is no host (context menus, pop-up pickers).
  const std::vector<MenuItem>* shownMenu() const;

  // Runs an accessibility action of the element with that label or identifier: "press",
  // "increment", "decrement" or a custom action's name. False when there is none.
  bool performAccessibilityAction(const std::string& element, const std::string& action);

  // Internal: a state write under this graph (it notes the current transaction).
  void stateChanged();
  // Internal: a view whose place or look changes with time, advanced at each layout
  // (ViewNode::advanceAnimation) until it says it is still. One that `wakesItself` (a layer
  // host, which may animate at any time) rests then, ending nothing, until it adds itself again.
  void addAnimatingView(Node& node, bool wakesItself = false);
  // Internal: lifecycle work, run at the end of the current update, refresh or layout.
  void schedule(LifecyclePhase phase, std::function<void()> work);
  // Internal: the graph's thread (the main actor) and damage from the layout.
  std::thread::id thread() const { return thread_; }
  // `source`: a layer host whose own layers changed there.
  void addDamage(const Rect& r, const Node* source = nullptr);
  // Internal: what lies beneath moving layer hosts (KeptBackdrops.h).
  KeptBackdrops& keptBackdrops() const { return *backdrops_; }
  // How many device pixels those pictures hold now.
  std::size_t keptBackdropPixels() const;
  // Lets them go (a window hidden keeps no pictures; the next frames keep them anew).
  void dropKeptBackdrops();
  // Internal: counts what may move, size or clip views (a placement, a move, a change to the
  // tree): what a view keeps of where it shows holds while the count stays.
  void notePlacement() { ++placements_; }
  std::uint64_t placements() const { return placements_; }
  // Internal: a view's own look or placement changed (press, hover, scroll).
  void setNeedsDisplay(Node& node, bool placement = false);
  struct Interaction;
  Interaction& interaction() const { return *interaction_; }

 private:
  // First: the nodes forget their pictures as they go, to the last.
  std::unique_ptr<KeptBackdrops> backdrops_;
  SharedEnvironment environment_;
  std::unique_ptr<Node> root_;
  Size size_;
  void runLifecycle();

  void advanceAnimations();
  template <class Body>
  void inTransaction(Body&& body);

  bool invalidated_ = false;
  std::uint64_t placements_ = 0;
  bool keepsPictures_ = false;
  std::optional<Transaction> transaction_;  // of changes not laid out yet, when animated
  struct Animating {
    std::weak_ptr<Node*> node;
    bool wakesItself;
  };
  std::vector<Animating> animating_;
  std::vector<Animating> advancing_;  // animating_ as a frame walks it, kept to spare an allocation each
  std::function<void()> onInvalidate_;
  MainExecutor* executor_ = nullptr;
  std::vector<std::pair<const Clock*, std::unique_ptr<DeadlineQueue>>> deadlineQueues_;
  std::vector<std::function<void()>> pending_[3];  // by phase
  bool running_ = false;
  std::unique_ptr<Interaction> interaction_;
  std::thread::id thread_ = std::this_thread::get_id();
  void afterChange();
  // The shown focus stop with that id, if any.
  Node* stopWithId(const std::string& id) const;
};

}  // namespace vorbel
