#include "Platform/Desktop/StatusItem/StatusItem.h"

#include "Platform/Base/Log.h"
#include "Platform/Desktop/Windows/QtGeometry.h"

#include <QCursor>
#include <QIcon>
#include <QTextDocument>
#include <QImage>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <atomic>

namespace vorbel {
namespace {

// What StatusNotifierItem hosts and XEmbed trays commonly give an icon, in points.
constexpr double kTrayIconPoints = 22;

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
  std::function<void(const StatusItemClick&)> onClick;
  std::string toolTip;  // as written

  // Only an XEmbed tray, which Qt draws the item and its tooltip in, gives the icon a geometry.
  bool inXEmbedTray() const {
    const QRect geometry = tray.geometry();
    return geometry.isValid() && !geometry.isEmpty();
  }
  void applyToolTip() {
    const auto reader = inXEmbedTray() ? TrayToolTipReader::qtToolTip : TrayToolTipReader::statusNotifierTitle;
    const QString text = QString::fromStdString(trayToolTip(toolTip, reader));
    if (tray.toolTip() != text) tray.setToolTip(text);
  }
};

StatusItem::StatusItem() : icon_(std::make_unique<Icon>()) {
  QObject::connect(&icon_->tray, &QSystemTrayIcon::activated, &icon_->tray,
                   [icon = icon_.get()](QSystemTrayIcon::ActivationReason reason) {
                     // A double click has already been reported as its first click.
                     if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::Context) return;
                     if (!icon->onClick) return;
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

void StatusItem::show() {
  static std::atomic<bool> told{false};
  if (!hostAvailable() && !told.exchange(true)) {
    Logger("status-item").notice(
        "This desktop shows no tray items; launch Vorbel again to open its settings");
  }
  icon_->tray.show();
  // Which tray holds the item is known from here on.
  icon_->applyToolTip();
}

void StatusItem::hide() { icon_->tray.hide(); }
bool StatusItem::isVisible() const { return icon_->tray.isVisible(); }

}  // namespace vorbel
