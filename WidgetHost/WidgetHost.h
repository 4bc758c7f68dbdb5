#pragma once
// The desktop's widget host: one window per placed widget, each running its widget's timeline
// from the plug-in. The context menu of a widget edits its configuration (one submenu per
// choice), adds another widget or removes this one; a click opens the app. The app's reload
// signal asks every widget for a new timeline. The windows follow the placed-widgets file, also
// when another program changes it. While no widget shows, a small window offers to add one.
#include "Platform/Base/WallClock.h"
#include "Platform/Desktop/App/FileWatcher.h"
#include "WidgetHost/NoWidgetsWindow.h"
#include "WidgetHost/Placements.h"
#include "WidgetHost/QtHostTimer.h"
#include "WidgetHost/TimelineRunner.h"
#include "WidgetHost/WidgetPlugin.h"
#include "WidgetHost/WidgetWindow.h"

#include <functional>
#include <memory>
#include <vector>

class QMenu;

namespace vorbel {

class WidgetHost {
 public:
  struct Services {
    std::shared_ptr<WidgetPlugin> plugin;
    Placements& placements;
    const WallClock& clock;
    std::function<void()> openApp;
    // Failed saves and other trouble worth telling.
    std::function<void(const std::string&)> report;
    // Ends the host: the user closed the window shown while no widget is on the desktop.
    std::function<void()> quit;
  };

  explicit WidgetHost(Services services);
  ~WidgetHost();

  // Shows every placed widget the plug-in offers (others are kept in the file, not shown).
  void showAll();
  void reloadAll();
  // Takes in the placed-widgets file as it is now: widgets placed or edited meanwhile show.
  void refresh();

  // For tests: the windows shown, in placing order.
  std::vector<WidgetWindow*> windows() const;
  // The window shown while no widget is; none before it was first needed.
  QWidget* noWidgetsWindow() const { return noWidgets_.get(); }
  void fillMenu(const std::string& id, QMenu& menu);

 private:
  struct Shown;

  void show(const PlacedWidget& widget);
  // Applies a change to the placed widgets, tells its error, and has the windows follow.
  void change(const std::function<std::optional<std::string>()>& apply);
  // Brings the windows in line with the placed widgets, which were `before` until now.
  void follow(const PlacedWidgets& before);
  void close(const std::string& id);
  void moved(const std::string& id, QPoint topLeft);
  void remove(const std::string& id);
  // The widgets the plug-in offers, each with a submenu of its sizes that adds one.
  void fillAddMenu(QMenu& menu);
  void showNoWidgetsWindowWhenEmpty();
  void add(const PluginWidget& widget, WidgetFamily family);
  void configure(const std::string& id, const std::string& parameter, const std::string& value);
  void draw(Shown& shown, std::size_t entry);
  Shown* find(const std::string& id);
  QPoint position(const PlacedWidget& widget, WidgetFamily family) const;
  QPoint defaultPosition(WidgetFamily family) const;
  void reportIf(const std::optional<std::string>& error) const;
  // What reading the file skipped or mended, unless it was told already (in `before`).
  void reportReadNotes(const std::vector<std::string>& before) const;

  Services services_;
  std::vector<std::unique_ptr<Shown>> shown_;
  std::unique_ptr<NoWidgetsWindow> noWidgets_;
  FileWatcher watcher_;
};

}  // namespace vorbel
