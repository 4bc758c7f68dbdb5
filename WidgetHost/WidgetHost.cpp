/*
 * Keeps one window per placed widget in step with the placements. Edits from menus and drags go
 * through change, which lets Placements apply and save them, and outside edits arrive through the
 * file watcher and refresh; both end in follow, which compares the placements before and after and
 * closes, shows, reloads or moves only what differs. Each window's runner asks the plug-in for a
 * timeline and has its entries drawn. When no widget is left on screen, the window offering
 * widgets to add takes over.
 */
#include "WidgetHost/WidgetHost.h"

#include "WidgetHost/WidgetPlacement.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <algorithm>

namespace vorbel {

// One widget on screen. It lives on the heap because the callbacks made in show hold its address,
// which must stay the same while shown_ grows.
struct WidgetHost::Shown {
  std::string id;
  WidgetFamily family;
  std::unique_ptr<WidgetWindow> window;
  // Declared before the runner, which refers to it and stops it when destroyed: members go in
  // reverse order, so the timer is still there.
  QtHostTimer timer;
  // Owns what the drawn entries are read from; each new timeline replaces it.
  std::optional<WidgetPlugin::Answer> answer;
  std::size_t entry = 0;  // of the answer, shown now
  std::unique_ptr<TimelineRunner> runner;
};

namespace {

QSize windowSize(WidgetFamily family) {
  const WidgetPointSize size = pointSize(family);
  return {int(size.width), int(size.height)};
}

// Leaves out panels and docks, so that widgets are not fitted beneath them.
std::vector<QRect> screenAreas() {
  std::vector<QRect> areas;
  for (const QScreen* screen : QGuiApplication::screens()) areas.push_back(screen->availableGeometry());
  return areas;
}

}  // namespace

WidgetHost::WidgetHost(Services services)
    : services_(std::move(services)), watcher_(services_.placements.file().path(), [this] { refresh(); }) {}

WidgetHost::~WidgetHost() = default;

void WidgetHost::showAll() {
  // With nothing to compare against, each note from the first read is reported.
  reportReadNotes({});
  for (const PlacedWidget& widget : services_.placements.placed().widgets) show(widget);
  showNoWidgetsWindowWhenEmpty();
}

void WidgetHost::showNoWidgetsWindowWhenEmpty() {
  if (!shown_.empty()) {
    // Only hidden: its menu may be the one that added the widget, still on the call stack.
    if (noWidgets_) noWidgets_->hide();
    return;
  }
  // Made on first need and then kept, so later calls only show it again.
  if (!noWidgets_) {
    noWidgets_ = std::make_unique<NoWidgetsWindow>([this](QMenu& menu) { fillAddMenu(menu); },
                                                   [this] {
                                                     if (services_.quit) services_.quit();
                                                   });
  }
  noWidgets_->show();
}

// Reports just the notes that were not there before; otherwise an old note would come up again
// after each edit.
void WidgetHost::reportReadNotes(const std::vector<std::string>& before) const {
  for (const std::string& note : services_.placements.placed().readNotes) {
    if (std::find(before.begin(), before.end(), note) == before.end()) {
      reportIf(services_.placements.file().path().string() + ": " + note);
    }
  }
}

void WidgetHost::reloadAll() {
  for (const auto& shown : shown_) shown->runner->reload();
}

void WidgetHost::refresh() {
  // A copy, because the refresh overwrites the widgets that follow has to compare with.
  const PlacedWidgets before = services_.placements.placed();
  if (services_.placements.refresh()) follow(before);
}

// Expects `before` to be a copy taken ahead of the change. Ids decide what is the same widget: a
// missing id closes its window, a new one opens one.
void WidgetHost::follow(const PlacedWidgets& before) {
  reportReadNotes(before.readNotes);
  const PlacedWidgets& placed = services_.placements.placed();
  // The ids are gathered first because close erases from shown_, which would break a loop running
  // over it.
  std::vector<std::string> gone;
  for (const auto& shown : shown_) {
    if (!placed.find(shown->id)) gone.push_back(shown->id);
  }
  for (const std::string& id : gone) close(id);
  for (const PlacedWidget& widget : placed.widgets) {
    const PlacedWidget* was = before.find(widget.id);
    if (was && *was == widget) continue;
    Shown* shown = find(widget.id);
    // Kind and family fix the window's size and what the plug-in is asked, so a change of either
    // builds the window anew. For an id not on screen, close does nothing.
    if (!was || !shown || was->kind != widget.kind || was->family != widget.family) {
      close(widget.id);
      show(widget);
      continue;
    }
    // A reload is enough: the runner's ask looks the placement up again and so finds the new
    // configuration.
    if (was->configuration != widget.configuration) shown->runner->reload();
    // After a drag, moved has already put the window at the stored point, so it is not moved
    // twice. A widget without a stored place stays where it is.
    if (widget.x && widget.y && shown->window->pos() != QPoint(*widget.x, *widget.y)) {
      shown->window->move(position(widget, shown->family));
    }
  }
  showNoWidgetsWindowWhenEmpty();
}

std::vector<WidgetWindow*> WidgetHost::windows() const {
  std::vector<WidgetWindow*> windows;
  for (const auto& shown : shown_) windows.push_back(shown->window.get());
  return windows;
}

// Null for a placed widget without a window, such as one whose kind the plug-in does not offer.
WidgetHost::Shown* WidgetHost::find(const std::string& id) {
  for (const auto& shown : shown_) {
    if (shown->id == id) return shown.get();
  }
  return nullptr;
}

// Opens the window for one placement and starts its timeline. A kind not offered is reported and
// skipped, while its placement stays in the file.
void WidgetHost::show(const PlacedWidget& widget) {
  const PluginWidget* offered = services_.plugin->widget(widget.kind);
  if (!offered) {
    services_.report("not shown: the plug-in offers no widget of kind \"" + widget.kind + "\"");
    return;
  }
  auto shown = std::make_unique<Shown>();
  Shown* raw = shown.get();
  raw->id = widget.id;
  // A stored family the widget lacks falls back to the first it offers; the placement itself is
  // not changed.
  raw->family = offered->offers(widget.family) ? widget.family : offered->families.front();
  // Copied into the window's actions, which run long after `widget` may have been replaced by a
  // new read of the file.
  const std::string id = widget.id;
  raw->window = std::make_unique<WidgetWindow>(
      windowSize(raw->family),
      WidgetWindow::Actions{
          .click = [this] { services_.openApp(); },
          .moved = [this, id](QPoint topLeft) { moved(id, topLeft); },
          .fillMenu = [this, id](QMenu& menu) { fillMenu(id, menu); },
          .rescaled = [this, raw] { draw(*raw, raw->entry); },
      });
  // Done before this widget joins shown_, so a default place is not pushed aside by the new
  // window's own rectangle.
  raw->window->move(position(widget, raw->family));
  raw->runner = std::make_unique<TimelineRunner>(
      [this, raw]() -> std::optional<TimelineDates> {
        // Looked up on each ask, not captured, so that a reload uses the configuration as it is by
        // then.
        const PlacedWidget* placed = services_.placements.placed().find(raw->id);
        if (!placed) return std::nullopt;
        raw->answer = services_.plugin->ask(PluginCall::timeline, {placed->kind, raw->family, placed->configuration});
        if (!raw->answer) return std::nullopt;
        TimelineDates dates{{}, raw->answer->refreshAt()};
        for (std::size_t i = 0; i < raw->answer->size(); ++i) dates.entries.push_back(raw->answer->entry(i).date());
        return dates;
      },
      [this, raw](std::size_t entry) { draw(*raw, entry); }, services_.clock, raw->timer);
  shown_.push_back(std::move(shown));
  raw->window->show();
  raw->runner->reload();
}

void WidgetHost::draw(Shown& shown, std::size_t entry) {
  // A rescale can come when the last ask gave no answer, or a shorter timeline than the remembered
  // entry; the old picture then stays.
  if (!shown.answer || entry >= shown.answer->size()) return;
  shown.entry = entry;
  const WidgetPlugin::Entry drawn = shown.answer->entry(entry);
  // Pixels per point of the window's screen: at 2, a 100 point side is drawn with 200 pixels.
  const double scale = shown.window->devicePixelRatioF();
  QImage picture = services_.plugin->render(drawn, shown.family, scale);
  if (picture.isNull()) services_.report("a widget entry could not be drawn");
  shown.window->setPicture(std::move(picture), QString::fromStdString(drawn.label()));
}

QPoint WidgetHost::position(const PlacedWidget& widget, WidgetFamily family) const {
  // A place stored on a larger or another screen setup is brought back onto the screens there are.
  if (widget.x && widget.y) return fittedToScreens(QPoint(*widget.x, *widget.y), windowSize(family), screenAreas());
  return defaultPosition(family);
}

QPoint WidgetHost::defaultPosition(WidgetFamily family) const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen an assumed area still gives a usable position.
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
  std::vector<QRect> taken;
  for (const auto& shown : shown_) taken.push_back(shown->window->geometry());
  return nextFreePosition(area, windowSize(family), taken);
}

// Fills the window's menu from the placement as it is now, so the checked choices are current. It
// adds nothing when the placement is gone or its kind is not offered.
void WidgetHost::fillMenu(const std::string& id, QMenu& menu) {
  const PlacedWidget* placed = services_.placements.placed().find(id);
  const PluginWidget* offered = placed ? services_.plugin->widget(placed->kind) : nullptr;
  if (!offered) return;
  if (offered->intentTitle) {
    QMenu* edit = menu.addMenu(QString::fromStdString(*offered->intentTitle));
    for (const IntentParameter& parameter : offered->parameters) {
      QMenu* choices = edit->addMenu(QString::fromStdString(parameter.title));
      const auto stored = placed->configuration.find(parameter.name);
      // A parameter absent from the stored configuration shows its default as the checked choice.
      const std::string current = stored == placed->configuration.end() ? parameter.defaultValue : stored->second;
      for (const IntentOption& option : parameter.options) {
        QAction* action = choices->addAction(QString::fromStdString(option.displayName));
        action->setCheckable(true);
        action->setChecked(option.rawValue == current);
        // Name and value are captured as copies, so the action does not depend on the loop's
        // references.
        QObject::connect(action, &QAction::triggered, [this, id, name = parameter.name, value = option.rawValue] {
          configure(id, name, value);
        });
      }
    }
  }
  fillAddMenu(*menu.addMenu(QStringLiteral("Add Widget")));
  QObject::connect(menu.addAction(QStringLiteral("Remove Widget")), &QAction::triggered, [this, id] { remove(id); });
  menu.addSeparator();
  QObject::connect(menu.addAction(QStringLiteral("Open Vorbel")), &QAction::triggered, [this] { services_.openApp(); });
}

// Serves both a widget's menu and the window shown when there are no widgets: one submenu per
// widget, one action per family.
void WidgetHost::fillAddMenu(QMenu& menu) {
  for (const PluginWidget& widget : services_.plugin->widgets()) {
    QMenu* families = menu.addMenu(QString::fromStdString(widget.displayName));
    families->setToolTipsVisible(true);
    families->setToolTip(QString::fromStdString(widget.description));
    for (WidgetFamily family : widget.families) {
      QAction* action = families->addAction(QString::fromUtf8(sizeName(family).data(), qsizetype(sizeName(family).size())));
      QObject::connect(action, &QAction::triggered, [this, kind = widget.kind, family] {
        // The kind is looked up again when chosen, so the action keeps no pointer into the
        // plug-in's list.
        if (const PluginWidget* chosen = services_.plugin->widget(kind)) add(*chosen, family);
      });
    }
  }
}

void WidgetHost::configure(const std::string& id, const std::string& parameter, const std::string& value) {
  const PlacedWidget* placed = services_.placements.placed().find(id);
  if (!placed) return;
  // Copied before the change: Placements may read the file again first, which replaces the widgets
  // `placed` points into. The other parameters keep their values.
  WidgetConfiguration configuration = placed->configuration;
  configuration[parameter] = value;
  change([&] { return services_.placements.configure(id, std::move(configuration)); });
}

void WidgetHost::add(const PluginWidget& widget, WidgetFamily family) {
  change([&] {
    // The id is left empty because Placements gives one. Without coordinates the widget takes the
    // next free place, and follow opens its window.
    return services_.placements.add({{}, widget.kind, family, widget.defaultConfiguration(), std::nullopt, std::nullopt});
  });
}

void WidgetHost::moved(const std::string& id, QPoint topLeft) {
  // Dropped mostly off the screens, it comes back where it can be grabbed again.
  if (Shown* shown = find(id)) {
    topLeft = fittedToScreens(topLeft, shown->window->size(), screenAreas());
    shown->window->move(topLeft);
  }
  change([&] { return services_.placements.move(id, topLeft.x(), topLeft.y()); });
}

void WidgetHost::remove(const std::string& id) {
  change([&] { return services_.placements.remove(id); });
}

// The one path for the host's own edits. follow runs even after an error, since a change whose
// save failed still holds in memory, and since the edit may have taken in another program's
// changes.
void WidgetHost::change(const std::function<std::optional<std::string>()>& apply) {
  const PlacedWidgets before = services_.placements.placed();
  reportIf(apply());
  follow(before);
}

void WidgetHost::close(const std::string& id) {
  // Later: a menu that asked may still be on the call stack, inside this window.
  for (auto& shown : shown_) {
    if (shown->id != id) continue;
    // Stopped before the window goes, so no wake-up draws into it.
    shown->timer.stop();
    shown->window->hide();
    // Released from its owner, or the erase below would delete the window at once; deleteLater
    // leaves that to the event loop.
    shown->window.release()->deleteLater();
  }
  std::erase_if(shown_, [&id](const auto& shown) { return shown->id == id; });
}

void WidgetHost::reportIf(const std::optional<std::string>& error) const {
  if (error && services_.report) services_.report(*error);
}

}  // namespace vorbel
