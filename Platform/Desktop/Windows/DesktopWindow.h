#pragma once
// A titled application window (details, settings, speed test, welcome). Closing it only hides
// it; it is shown again on request with its content and place kept. Escape, when the content
// does not take it, closes the window like its close button. The content is any widget
// (a hosted view); the window either follows the content's size or has a size of its own.
#include "Platform/ViewKit/Geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QRect;
class QWidget;

namespace vorbel {

class DesktopWindow {
 public:
  explicit DesktopWindow(const std::string& title);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  void setTitle(const std::string& title);
  std::string title() const;

  // Takes ownership of `content`, replacing (and deleting) the previous content.
  void setContent(QWidget* content);
  // The window takes the content's size hint and follows it as it changes, within the screen's
  // available area: a content that scrolls scrolls the rest.
  void followContentSize();
  // A content size of its own; the user may resize from there down to `minimum` when resizable.
  // The size is cut down to what the screen's available area holds; a minimum it cannot hold
  // drops below it, so the window stays resizable there.
  void setContentSize(Size size, bool resizable, Size minimum = {});
  // Whether the title bar offers to minimise the window (it does unless told otherwise). The
  // maximise button is offered only while the user may resize the window.
  void setMinimizable(bool minimizable);

  // Shows the window (restoring it when minimised), raises it and gives it the keyboard.
  void show();
  void hide();
  void minimize();
  bool isVisible() const;
  bool isMinimized() const;
  // Visible, not minimised and exposed on screen: whether drawing it is worth the work.
  bool isSeen() const;

  // The frame in the y-up screen space, and moving it there.
  Rect frame() const;
  void setFrame(const Rect& frame);
  // Centred on its screen's available area, or on `area` (y-up), fitted to it first.
  void centerOnScreen();
  void centerOn(const Rect& area);
  // Fitted to `area` (y-up) and moved within it, as the window keeps to its screen's available
  // area when it shows: to bring it back onto a screen it has lost.
  void fitInto(const Rect& area);
  // The area the window keeps within (y-up), in place of its screen's available area; none
  // goes back to the screen's.
  void setAvailableArea(std::optional<Rect> area);

  // Whether an Escape the content leaves closes the window (it does unless told otherwise).
  void setClosesOnEscape(bool closes);
  // Before the window hides because the user closed it.
  void setOnWillClose(std::function<void()> callback);
  void setOnMinimizedChanged(std::function<void(bool minimized)> callback);
  void setOnSeenChanged(std::function<void(bool seen)> callback);

  QWidget* widget() const;

 private:
  class Widget;
  void centerWithin(const QRect& available);
  std::unique_ptr<Widget> widget_;
};

}  // namespace vorbel
