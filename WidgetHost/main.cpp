// vorbel-widget-host: shows the placed desktop widgets of the Vorbel plug-in, or, given a
// command, lists the plug-in's widgets, places one, or draws one to a PNG file and ends.
#include "Platform/Base/BuildInfo.h"
#include "Platform/Base/FileLock.h"
#include "Platform/Base/Log.h"
#include "Platform/Desktop/App/DesktopPlatform.h"
#include "Platform/Desktop/WidgetHost/WidgetReloadSignal.h"
#include "Platform/Base/WallClock.h"
#include "WidgetHost/HostPaths.h"
#include "WidgetHost/RenderToPng.h"
#include "WidgetHost/WidgetHost.h"

#include <QApplication>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace vorbel;

// Goes to standard output for --help, and to standard error after the message about a wrong
// argument.
const char* const usage =
    "usage: vorbel-widget-host [--plugin FILE] [--login]\n"
    "         shows the placed widgets on the desktop (one host per session); with --login, as\n"
    "         started at login, ends at once when no widget is placed\n"
    "       vorbel-widget-host --list\n"
    "         the widgets the plug-in offers, with their families and choices\n"
    "       vorbel-widget-host --add KIND [--family FAMILY] [--set NAME=VALUE]...\n"
    "         places a widget (a running host shows it at once)\n"
    "       vorbel-widget-host --render KIND --output FILE.png [--family FAMILY] [--set NAME=VALUE]...\n"
    "                          [--scale N] [--call placeholder|snapshot|timeline]\n"
    "         draws the widget's first timeline entry (or its placeholder or snapshot) to a PNG file\n"
    "       vorbel-widget-host --help | --version\n";

const Logger& log() {
  static const Logger logger("widget-host");
  return logger;
}

// The defaults are what a bare start means: show the placed widgets with the plug-in found by
// HostPaths. `family` stays none when not given, so that request() can take the widget's own first
// one.
struct Command {
  enum class Mode { show, list, add, render } mode = Mode::show;
  std::string kind;
  std::optional<WidgetFamily> family;
  WidgetConfiguration configuration;
  std::string output;
  double scale = 2;
  PluginCall call = PluginCall::timeline;
  std::optional<std::string> plugin;
  bool atLogin = false;
};

// Returns none with `error` set at the first wrong argument. Options may come in any order, and a
// repeated one overrides the earlier: after `--scale 1 --scale 3` the scale is 3.
std::optional<Command> parse(const std::vector<std::string>& arguments, std::string& error) {
  Command command;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Takes the following argument and moves `i` past it, so the loop does not read it as an
    // option. At the end of the list it gives none, the branch asking for it does not match, and
    // the last else reports the option as incomplete. `argument` still refers to the option itself
    // after the move.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= arguments.size()) return std::nullopt;
      return arguments[++i];
    };
    std::optional<std::string> next;
    if (argument == "--list") {
      command.mode = Command::Mode::list;
    } else if ((argument == "--add" || argument == "--render") && (next = value())) {
      command.mode = argument == "--add" ? Command::Mode::add : Command::Mode::render;
      command.kind = *next;
    } else if (argument == "--family" && (next = value())) {
      command.family = fromRawValue<WidgetFamily>(*next);
      if (!command.family) error = "unknown family " + *next + " (systemSmall, systemMedium or systemLarge)";
    } else if (argument == "--set" && (next = value()) && next->find('=') != std::string::npos) {
      // The first equals sign splits, so `a=b=c` sets `a` to `b=c`. Without one the condition
      // above fails and the argument is reported as incomplete.
      const std::size_t equals = next->find('=');
      command.configuration[next->substr(0, equals)] = next->substr(equals + 1);
    } else if (argument == "--output" && (next = value())) {
      command.output = *next;
    } else if (argument == "--scale" && (next = value())) {
      char* end = nullptr;
      command.scale = std::strtod(next->c_str(), &end);
      // Text left after the number, as in `2x`, is refused. The range is written as a negated test
      // so that `nan`, which strtod accepts, fails too.
      if (*end != '\0' || !(command.scale >= 0.5 && command.scale <= 8)) error = "the scale is a number from 0.5 to 8";
    } else if (argument == "--call" && (next = value())) {
      if (*next == "placeholder") command.call = PluginCall::placeholder;
      else if (*next == "snapshot") command.call = PluginCall::snapshot;
      else if (*next == "timeline") command.call = PluginCall::timeline;
      else error = "unknown call " + *next;
    } else if (argument == "--plugin" && (next = value())) {
      command.plugin = *next;
    } else if (argument == "--login") {
      command.atLogin = true;
    } else {
      error = "unknown or incomplete argument " + argument;
    }
    if (!error.empty()) return std::nullopt;
  }
  // Checked after the loop, because --output may come before or after --render.
  if (command.mode == Command::Mode::render && command.output.empty()) {
    error = "--render needs --output";
    return std::nullopt;
  }
  if (command.atLogin && command.mode != Command::Mode::show) {
    error = "--login only goes with showing the widgets";
    return std::nullopt;
  }
  return command;
}

std::shared_ptr<WidgetPlugin> loadPlugin(const Command& command) {
  // A file given with --plugin is used as it stands, without looking beside the program.
  const auto path = command.plugin ? std::optional<std::filesystem::path>(*command.plugin)
                                   : HostPaths::plugin(HostPaths::programFolder());
  if (!path) {
    std::cerr << "vorbel-widget-host: the widget plug-in VorbelWidgets.so is not installed beside this program\n";
    return nullptr;
  }
  auto plugin = WidgetPlugin::load(*path);
  if (!plugin) {
    std::cerr << "vorbel-widget-host: " << plugin.error() << "\n";
    return nullptr;
  }
  return *plugin;
}

// The stored configuration: the widget's defaults with the given choices over them.
std::optional<WidgetPlugin::Request> request(const WidgetPlugin& plugin, const Command& command) {
  const PluginWidget* widget = plugin.widget(command.kind);
  if (!widget) {
    std::cerr << "vorbel-widget-host: no widget of kind \"" << command.kind << "\" (see --list)\n";
    return std::nullopt;
  }
  // Starting from the defaults gives each parameter a value, also those not named on the command
  // line.
  WidgetConfiguration configuration = widget->defaultConfiguration();
  for (const auto& [name, value] : command.configuration) {
    const auto parameter = std::find_if(widget->parameters.begin(), widget->parameters.end(),
                                        [&name = name](const IntentParameter& p) { return p.name == name; });
    // A choice needs both a known parameter and one of its options, compared by raw value and not
    // by display name. One wrong choice refuses the whole request, so nothing is stored or drawn
    // from half of it.
    const bool offered = parameter != widget->parameters.end() &&
                         std::any_of(parameter->options.begin(), parameter->options.end(),
                                     [&value = value](const IntentOption& option) { return option.rawValue == value; });
    if (!offered) {
      std::cerr << "vorbel-widget-host: the " << widget->kind << " widget has no choice " << name << "=" << value << " (see --list)\n";
      return std::nullopt;
    }
    configuration[name] = value;
  }
  // Without --family the widget's first family is taken, so the order in the plug-in's list
  // decides the default.
  return WidgetPlugin::Request{widget->kind, command.family.value_or(widget->families.front()), configuration};
}

int list(const WidgetPlugin& plugin) {
  for (const PluginWidget& widget : plugin.widgets()) {
    std::cout << widget.kind << "\t" << widget.displayName << "\t" << widget.provider << "\n  " << widget.description << "\n  families:";
    for (WidgetFamily family : widget.families) std::cout << " " << rawValue(family);
    std::cout << "\n";
    // The heading depends on the title alone; parameters are listed below it either way.
    if (widget.intentTitle) std::cout << "  configuration \"" << *widget.intentTitle << "\":\n";
    for (const IntentParameter& parameter : widget.parameters) {
      std::cout << "    " << parameter.name << " (" << parameter.title << ", default " << parameter.defaultValue << "):";
      for (const IntentOption& option : parameter.options) std::cout << " " << option.rawValue << " = \"" << option.displayName << "\"";
      std::cout << "\n";
    }
  }
  return 0;
}

// Ends with 2 when the request does not fit what the plug-in offers, and with 1 when the widget
// could not be placed.
int add(const WidgetPlugin& plugin, const Command& command) {
  const auto wanted = request(plugin, command);
  if (!wanted) return 2;
  // request() takes over --family as given, so whether the widget comes in that size is settled
  // here, before the file is touched.
  if (!plugin.widget(wanted->kind)->offers(wanted->family)) {
    std::cerr << "vorbel-widget-host: the " << wanted->kind << " widget has no " << rawValue(wanted->family) << " family\n";
    return 2;
  }
  Placements placements{PlacedWidgetsFile(PlacedWidgetsFile::standardPath())};
  if (placements.loadError()) std::cerr << "vorbel-widget-host: " << *placements.loadError() << "\n";
  std::string id;
  // The entry goes in with an empty id; the one it gets comes back through `id` and is printed for
  // the user.
  if (auto error = placements.add({{}, wanted->kind, wanted->family, wanted->configuration, std::nullopt, std::nullopt}, &id)) {
    std::cerr << "vorbel-widget-host: " << *error << "\n";
    return 1;
  }
  std::cout << "placed " << wanted->kind << " widget " << id << "\n";
  return 0;
}

// Uses the same exit codes as add(): 2 for a request that does not fit, 1 when the picture could
// not be made.
int render(const WidgetPlugin& plugin, const Command& command) {
  const auto wanted = request(plugin, command);
  if (!wanted) return 2;
  if (auto error = renderToPng(plugin, *wanted, command.call, command.scale, command.output)) {
    std::cerr << "vorbel-widget-host: " << *error << "\n";
    return 1;
  }
  return 0;
}

// Runs until the event loop ends. The locals depend on each other in the order they are declared:
// the lock is held to the end, the host refers to `placements`, and the reload listener refers to
// the host. They are destroyed in reverse, so each goes before what it uses.
int show(QApplication& application, std::shared_ptr<WidgetPlugin> plugin) {
  std::error_code error;
  const std::optional<std::filesystem::path> lockFile = HostPaths::instanceLock();
  const FileLock lock = lockFile ? FileLock::tryAcquire(*lockFile, error, 0600) : FileLock();
  if (!lock.held()) {
    // Being held by another host is the one reason to stop, and not a failure, hence 0. With any
    // other trouble the widgets matter more than the guard against a second host, so it goes on
    // with a warning.
    if (FileLock::isHeldElsewhere(error)) {
      std::cerr << "vorbel-widget-host: already running in this session\n";
      return 0;
    }
    log().warning("no single-instance lock ({}); going on", lockFile ? error.message() : "no private folder for it");
  }
  Placements placements{PlacedWidgetsFile(PlacedWidgetsFile::standardPath())};
  // Told but not fatal: the host still starts, with whatever `placements` holds.
  if (placements.loadError()) log().error("{}", *placements.loadError());
  // Looked up once and copied into the callback below. A missing app does not keep the widgets
  // from showing; it is logged when a click tries to open it.
  const std::optional<std::filesystem::path> app = HostPaths::app(HostPaths::programFolder());
  WidgetHost host({.plugin = std::move(plugin),
                   .placements = placements,
                   .clock = SystemWallClock::shared(),
                   .openApp = [app] {
                     if (!app || !QProcess::startDetached(QString::fromStdString(app->string()), {})) {
                       log().error("the Vorbel app could not be started");
                     }
                   },
                   .report = [](const std::string& text) { log().error("{}", text); },
                   .quit = [] { QCoreApplication::quit(); }});
  // Kept in a variable so that it lives as long as the event loop runs. Without a bus the host
  // still works, with the timelines alone deciding when to refresh.
  const auto reload = WidgetReloadSignal::listen(BusAddress::session(), [&host] { host.reloadAll(); });
  if (!reload) log().warning("no session bus: the widgets follow their own timelines only");
  host.showAll();
  // Just a hint for someone at a terminal; the program goes on, as a widget can still be added
  // from the window or by another process.
  if (host.windows().empty()) {
    std::cerr << "vorbel-widget-host: no widget is placed; add one from the window shown or with --add KIND (see --list)\n";
  }
  return application.exec();
}

// The Qt platform for `mode`: the user's (QT_QPA_PLATFORM) when set, else ours. Only showing
// the widgets needs a display; the other commands draw offscreen, so they work from any
// terminal. Empty when the widgets are to be shown and there is no display at all.
std::string platformFor(Command::Mode mode) {
  // The user's choice comes before the mode, so it also replaces offscreen for --list, --add and
  // --render.
  if (const char* users = std::getenv("QT_QPA_PLATFORM")) return users;
  if (mode != Command::Mode::show) return "offscreen";
  // Windows are placed exactly, which Wayland does not allow a client. A display that cannot be
  // reached leaves Qt with the offscreen platform instead of ending the program.
  if (std::getenv("DISPLAY")) return "xcb;offscreen";
  // Reached without an X display. The Wayland value also falls back to offscreen, which main()
  // recognises after Qt has started and answers with a message of its own.
  return std::getenv("WAYLAND_DISPLAY") ? std::string(kWaylandOrOffscreen) : "";
}

// Started at login for a user who never placed a widget: nothing to show, not even the window
// that offers widgets. A file that cannot be read is the host's to report, so it starts then.
bool nothingPlacedAtLogin() {
  const auto placed = PlacedWidgetsFile(PlacedWidgetsFile::standardPath()).read();
  return placed && placed->widgets.empty();
}

// Shared by the two places that find this out: before Qt starts, when no display is named, and
// after it, when the named one could not be reached.
int noDisplay() {
  std::cerr << "vorbel-widget-host: no display to show the widgets on (--list, --add and --render need none)\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Our options come first: Qt would take some of them (--plugin) for its own, and needs a
  // display before it could answer --help or --version.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // Looks at all arguments before any is parsed, so --help works beside a wrong or incomplete one:
  // `--add --help` prints the usage and does not take `--help` as a kind.
  auto asked = [&arguments](const char* flag) { return std::find(arguments.begin(), arguments.end(), flag) != arguments.end(); };
  if (asked("--help")) {
    std::cout << usage;
    return 0;
  }
  if (asked("--version")) {
    std::cout << "vorbel-widget-host " << build_info::version << "\n";
    return 0;
  }
  std::string error;
  const std::optional<Command> command = parse(arguments, error);
  if (!command) {
    std::cerr << "vorbel-widget-host: " << error << "\n" << usage;
    return 2;
  }
  // Decided before Qt starts, so a login without widgets costs neither a display connection nor
  // loading the plug-in.
  if (command->atLogin && nothingPlacedAtLogin()) return 0;
  std::string platform = platformFor(command->mode);
  if (platform.empty()) return noDisplay();
  // Qt is told the platform by argument rather than by QT_QPA_PLATFORM, which the app started
  // from a widget would inherit.
  std::string program = argv[0];
  // QApplication keeps referring to the argument count and array, so these strings and both
  // variables are declared before it and outlive it. They are not const because Qt takes writable
  // arguments.
  std::string platformOption = "-platform";
  char* qtArguments[] = {program.data(), platformOption.data(), platform.data(), nullptr};
  // Counts the three strings without the closing null.
  int qtArgumentCount = 3;
  QApplication application(qtArgumentCount, qtArguments);
  application.setApplicationName(QStringLiteral("vorbel-widget-host"));
  // Removing the last widget closes its window, which must not end the host: the window that
  // offers new widgets follows. The host ends through its `quit` callback instead.
  application.setQuitOnLastWindowClosed(false);
  // Offscreen here means Qt fell back, unless it was asked for by exactly that name. With
  // `xcb;offscreen` and an X display that does not answer, Qt reports offscreen while `platform`
  // still holds the list, so the host ends with a message and does not run unseen.
  if (command->mode == Command::Mode::show && QGuiApplication::platformName() == QStringLiteral("offscreen") &&
      platform != "offscreen") {
    if (platform != kWaylandOrOffscreen) return noDisplay();
    std::cerr << "vorbel-widget-host: " << kNoWaylandWindows << "\n";
    return 1;
  }
  // Needed by all four modes, --list and --add included, since the kinds, families and choices
  // come from the plug-in.
  std::shared_ptr<WidgetPlugin> plugin = loadPlugin(*command);
  if (!plugin) return 1;
  switch (command->mode) {
    case Command::Mode::list: return list(*plugin);
    case Command::Mode::add: return add(*plugin, *command);
    case Command::Mode::render: return render(*plugin, *command);
    // The one mode that enters Qt's event loop. It takes over the plug-in, whose pointer here is
    // empty afterwards; the others borrow it and return at once.
    case Command::Mode::show: return show(application, std::move(plugin));
  }
  return 0;
}
