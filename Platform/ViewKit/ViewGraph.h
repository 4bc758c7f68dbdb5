#pragma once
// The live tree of a view: keeps identity and state across updates, skips re-evaluating
// equal views, lays out, draws and answers the accessibility tree. One per window or picture.
#include "Platform/ViewKit/View.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace vorbel {

struct Node;

enum class LifecyclePhase { disappear, appear, change };

class ViewGraph {
 public:
  explicit ViewGraph(EnvironmentValues environment = {});
  ~ViewGraph();
  ViewGraph(const ViewGraph&) = delete;
  ViewGraph& operator=(const ViewGraph&) = delete;

  const EnvironmentValues& environment() const { return environment_; }
  void setEnvironment(EnvironmentValues environment);

  // Takes a new root view. True when something differs, so layout and drawing must run;
  // equal views (and unchanged environment and state) keep their nodes and layout.
  bool update(const View& root);
  // Runs again the bodies whose state changed since the last update; true when any did.
  bool refresh();
  bool needsRefresh() const;
  // Called when a state write makes a refresh necessary (once until the next refresh).
  void setInvalidationHandler(std::function<void()> handler) { onInvalidate_ = std::move(handler); }
  // Where views' tasks hand their results (the main actor); it must outlive the graph.
  void setMainExecutor(MainExecutor* executor) { executor_ = executor; }
  MainExecutor* mainExecutor() const { return executor_; }

  Size sizeThatFits(ProposedSize proposal);
  Size idealSize() { return sizeThatFits(ProposedSize::unspecified()); }
  // Places the root at (0, 0) with the given size proposed.
  void layout(Size size);
  Size size() const { return size_; }

  // Draws in points: the painter's transform maps points to its pixels.
  void draw(QPainter& painter) const;
  AccessibilityNode accessibilityTree() const;
  // The laid-out frame of the first view with that accessibility identifier.
  std::optional<Rect> frameOf(const std::string& identifier) const;
  std::size_t nodeCount() const;

  // Internal: a state write under this graph.
  void stateChanged();
  // Internal: lifecycle work, run at the end of the current update, refresh or layout.
  void schedule(LifecyclePhase phase, std::function<void()> work);

 private:
  EnvironmentValues environment_;
  std::unique_ptr<Node> root_;
  Size size_;
  void runLifecycle();

  bool invalidated_ = false;
  std::function<void()> onInvalidate_;
  MainExecutor* executor_ = nullptr;
  std::vector<std::function<void()>> pending_[3];  // by phase
  bool running_ = false;
};

}  // namespace vorbel
