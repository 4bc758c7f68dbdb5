#pragma once
// The host's one window while no widget is on the desktop: it says so and offers the widgets to
// add, the same choices as a widget's "Add Widget" menu, so that a first widget never needs a
// terminal. Closing it ends the host, which has nothing else to show.
#include <QWidget>

#include <functional>

class QMenu;

namespace vorbel {

class NoWidgetsWindow : public QWidget {
 public:
  NoWidgetsWindow(const std::function<void(QMenu&)>& fillAddMenu, std::function<void()> closed);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::function<void()> closed_;
};

}  // namespace vorbel
