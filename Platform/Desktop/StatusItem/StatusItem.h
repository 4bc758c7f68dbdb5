#pragma once
// The app's item in the system tray: a StatusNotifierItem when the desktop has a watcher for
// them, else an XEmbed tray icon (both through Qt's tray). It shows a picture rendered by the
// app at the device pixel ratio, a tooltip that also carries the spoken reading (tray hosts
// speak the tooltip), and reports clicks with where the icon is, so a dropdown can hang from it.
// Several items may exist at once (a second one beside the strip, say). An item reaches the
// tray only once the desktop's StatusNotifierWatcher has answered (or is known to be absent),
// since Qt's tray would wait on a watcher that hangs; until then it keeps what it is given.
#include "Platform/ViewKit/Color.h"
#include "Platform/ViewKit/Geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QImage;
class QMenu;

namespace vorbel {

enum class TrayKind;

// One entry of the item's context menu; one with no title is a separator.
struct StatusItemMenuEntry {
  std::string title;
  std::function<void()> action;
};

struct StatusItemClick {
  // The icon's frame in the y-up screen space when the host tells it; otherwise a rectangle of
  // no size at the pointer, where the click was.
  Rect anchor;
  bool anchorIsPointer = false;
  bool operator==(const StatusItemClick&) const = default;
};

class StatusItem {
 public:
  StatusItem();
  ~StatusItem();
  StatusItem(const StatusItem&) = delete;
  StatusItem& operator=(const StatusItem&) = delete;

  // Whether the desktop shows tray items at all, as Qt's tray answers it: a round trip to the
  // session bus (or the display) each time, so only for tests and checks; the app follows the
  // host with TrayHostWatch. Without a host the item stays invisible.
  static bool hostAvailable();
  // The kind of tray this process's items speak, once the watcher answered which: Qt chooses it
  // when it builds the first item and keeps it, so a host of the other kind that appears later
  // cannot show them. Nothing while the watcher has not answered: no item is in a tray then.
  static std::optional<TrayKind> boundKind();

  // The room the host gives the icon, in points. An XEmbed tray says how large its slot is
  // once it holds the item (in device pixels, so the points may be fractional: a picture drawn
  // at the room's size and the screen's pixel ratio has the slot's pixels, which it is shown
  // with, unscaled); StatusNotifierItem hosts say nothing and draw icons square, so a
  // square of the common tray size is assumed for them (and for a tray that has not said yet).
  // Its pixel ratio is the tray window's, else the primary screen's.
  struct IconRoom {
    Size size;
    bool fromHost = false;
    double pixelRatio = 1;
    bool operator==(const IconRoom&) const = default;
  };
  IconRoom iconRoom() const;
  // Runs `action` once, when a picture of any item first reaches the screen: drawn in an XEmbed
  // tray's window, or handed to a StatusNotifierItem host, which draws it. What start-up times.
  static void setOnFirstShown(std::function<void()> action);
  // Called when an XEmbed tray has given the icon another room, or its pixel ratio may have
  // changed (the tray window or the primary screen went to another scale).
  void setOnRoomChanged(std::function<void()> onRoomChanged);

  // The picture in one or more sizes, each at the device pixel ratio it carries; a host takes
  // the size it draws.
  void setImages(const std::vector<QImage>& images);
  void setImage(const QImage& image);
  // `tooltip` first, then `spokenLabel` on a line of its own when it says something more. The
  // text shows as written, also when it looks like markup.
  void setToolTip(const std::string& tooltip, const std::string& spokenLabel);
  std::string toolTipText() const;
  // Whether the item offers its tooltip to the tray (it does unless told otherwise): a tooltip
  // kept over an open dropdown would cover it. Withdrawn, the tray gets an empty tooltip and one
  // shown goes; offered again, the tray gets the text as it is by then.
  void setToolTipOffered(bool offered);
  bool offersToolTip() const;

  void setOnClick(std::function<void(const StatusItemClick&)> onClick);
  // The menu a right click opens (instead of reporting a click), in the light or dark of
  // `scheme` where the item draws it itself (an XEmbed tray, or a host that asks for it; other
  // hosts draw the entries in their own look).
  void setMenu(const std::vector<StatusItemMenuEntry>& entries, ColorScheme scheme);
  // The menu as the item draws it; none before one is set.
  const QMenu* menu() const;
  // The titles of the menu's entries, and choosing one, as a right click would.
  std::vector<std::string> menuTitles() const;
  bool chooseMenuEntry(const std::string& title) const;
  // The icon's frame in the y-up screen space when the host tells it.
  std::optional<Rect> iconFrame() const;

  void show();
  void hide();
  // Whether the item was asked to show.
  bool isVisible() const;

 private:
  struct Icon;
  std::unique_ptr<Icon> icon_;
};

// The tooltip text for a tooltip and a spoken label (either may be empty).
std::string statusToolTip(const std::string& tooltip, const std::string& spokenLabel);

// Who draws the tray's tooltip. XEmbed trays leave it to Qt's own tooltip, which takes text
// that looks like markup for markup. Qt hands a StatusNotifierItem host the text as the title
// of the item's tooltip, which that protocol keeps plain (only the description may hold markup).
enum class TrayToolTipReader { qtToolTip, statusNotifierTitle };
// The text to give the tray so that `plain` shows exactly as written by `reader`.
std::string trayToolTip(const std::string& plain, TrayToolTipReader reader);

}  // namespace vorbel
