#include "Platform/Desktop/StatusItem/StatusItem.h"

#include "Platform/Desktop/StatusItem/TrayHostWatch.h"
#include "Platform/Desktop/Windows/QtGeometry.h"

#include <QCursor>
#include <QIcon>
#include <QTextDocument>
#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace vorbel {
namespace {

// What StatusNotifierItem hosts and XEmbed trays commonly give an icon, in points.
constexpr double kTrayIconPoints = 22;
// The watcher has just answered Qt's own question, so it answers ours at once; one that hung
// has already held up the start for as long as Qt waits.
constexpr int kKindAnswerMillis = 1000;

std::optional<TrayKind>& boundTrayKind() {
  static std::optional<TrayKind> kind;
  return kind;
}

}  // namespace

std::string trayToolTip(const std::string& plain, TrayToolTipReader reader) {
  if (reader == TrayToolTipReader::statusNotifierTitle) return plain;
  return Qt::convertFromPlainText(QString::fromStdString(plain)).toStdString();
}

std::string statusToolTip(const std::string& tooltip, const std::string& spokenLabel) {
  if (spokenLabel.empty() || spokenLabel == tooltip) return tooltip;
  if (tooltip.empty()) return spokenLabel;
  return tooltip + "\n" + spokenLabel;
}

struct StatusItem::Icon {
  QSystemTrayIcon tray;
  std::unique_ptr<QMenu> menu;
  std::function<void(const StatusItemClick&)> onClick;
  std::string toolTip;  // as written
  // Who draws the tooltip, known once the item is shown: asking the tray costs a round trip to
  // the display, so it is asked again only when the item is shown again or clicked.
  TrayToolTipReader reader = TrayToolTipReader::statusNotifierTitle;

  // Only an XEmbed tray, which Qt draws the item and its tooltip in, gives the icon a geometry.
  void learnTrayKind() {
    const QRect geometry = tray.geometry();
    reader = geometry.isValid() && !geometry.isEmpty() ? TrayToolTipReader::qtToolTip : TrayToolTipReader::statusNotifierTitle;
  }
  void applyToolTip() {
    const QString text = QString::fromStdString(trayToolTip(toolTip, reader));
    if (tray.toolTip() != text) tray.setToolTip(text);
  }
};

StatusItem::StatusItem() : icon_(std::make_unique<Icon>()) {
  if (!boundTrayKind()) boundTrayKind() = trayKindForANewItem(BusAddress::session(), kKindAnswerMillis);
  QObject::connect(&icon_->tray, &QSystemTrayIcon::activated, &icon_->tray,
                   [icon = icon_.get()](QSystemTrayIcon::ActivationReason reason) {
                     // A double click has already been reported as its first click; a right
                     // click opens the menu where there is one.
                     if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::Context) return;
                     if (reason == QSystemTrayIcon::Context && icon->menu) return;
                     if (!icon->onClick) return;
                     icon->learnTrayKind();
                     icon->applyToolTip();
                     const QRect geometry = icon->tray.geometry();
                     if (geometry.isValid() && !geometry.isEmpty()) {
                       icon->onClick({toYUp(geometry), false});
                       return;
                     }
                     const QPoint pointer = QCursor::pos();
                     icon->onClick({toYUp(QRect(pointer, QSize(0, 0))), true});
                   });
}

StatusItem::~StatusItem() = default;

bool StatusItem::hostAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

std::optional<TrayKind> StatusItem::boundKind() { return boundTrayKind(); }

StatusItem::IconRoom StatusItem::iconRoom() const {
  const QRect geometry = icon_->tray.geometry();
  if (geometry.isValid() && !geometry.isEmpty()) return {{double(geometry.width()), double(geometry.height())}, true};
  return {{kTrayIconPoints, kTrayIconPoints}, false};
}

void StatusItem::setImages(const std::vector<QImage>& images) {
  QIcon icon;
  for (const QImage& image : images) icon.addPixmap(QPixmap::fromImage(image));
  icon_->tray.setIcon(icon);
}

void StatusItem::setImage(const QImage& image) { setImages({image}); }

void StatusItem::setToolTip(const std::string& tooltip, const std::string& spokenLabel) {
  icon_->toolTip = statusToolTip(tooltip, spokenLabel);
  icon_->applyToolTip();
}

std::string StatusItem::toolTipText() const { return icon_->toolTip; }

void StatusItem::setOnClick(std::function<void(const StatusItemClick&)> onClick) {
  icon_->onClick = std::move(onClick);
}

void StatusItem::setMenu(const std::vector<StatusItemMenuEntry>& entries) {
  auto menu = std::make_unique<QMenu>();
  for (const StatusItemMenuEntry& entry : entries) {
    if (entry.title.empty()) {
      menu->addSeparator();
      continue;
    }
    QObject::connect(menu->addAction(QString::fromStdString(entry.title)), &QAction::triggered, menu.get(),
                     [action = entry.action] {
                       if (action) action();
                     });
  }
  icon_->tray.setContextMenu(menu.get());
  icon_->menu = std::move(menu);
}

std::vector<std::string> StatusItem::menuTitles() const {
  std::vector<std::string> titles;
  if (!icon_->menu) return titles;
  for (const QAction* action : icon_->menu->actions()) titles.push_back(action->isSeparator() ? "" : action->text().toStdString());
  return titles;
}

bool StatusItem::chooseMenuEntry(const std::string& title) const {
  if (!icon_->menu) return false;
  for (QAction* action : icon_->menu->actions()) {
    if (!action->isSeparator() && action->text().toStdString() == title) {
      action->trigger();
      return true;
    }
  }
  return false;
}

std::optional<Rect> StatusItem::iconFrame() const {
  const QRect geometry = icon_->tray.geometry();
  if (geometry.isValid() && !geometry.isEmpty()) return toYUp(geometry);
  return std::nullopt;
}

void StatusItem::show() {
  icon_->tray.show();
  // Which tray holds the item is known from here on.
  icon_->learnTrayKind();
  icon_->applyToolTip();
}

void StatusItem::hide() { icon_->tray.hide(); }
bool StatusItem::isVisible() const { return icon_->tray.isVisible(); }

}  // namespace vorbel
