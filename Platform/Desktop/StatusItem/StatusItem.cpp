#include "Platform/Desktop/StatusItem/StatusItem.h"

#include "Platform/Base/Log.h"
#include "Platform/Desktop/Windows/QtGeometry.h"

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <atomic>

namespace vorbel {
namespace {

// What StatusNotifierItem hosts and XEmbed trays commonly give an icon, in points.
constexpr double kTrayIconPoints = 22;

}  // namespace

std::string statusToolTip(const std::string& tooltip, const std::string& spokenLabel) {
  if (spokenLabel.empty() || spokenLabel == tooltip) return tooltip;
  if (tooltip.empty()) return spokenLabel;
  return tooltip + "\n" + spokenLabel;
}

struct StatusItem::Icon {
  QSystemTrayIcon tray;
  std::function<void(const StatusItemClick&)> onClick;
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
  icon_->tray.setToolTip(QString::fromStdString(statusToolTip(tooltip, spokenLabel)));
}

std::string StatusItem::toolTipText() const { return icon_->tray.toolTip().toStdString(); }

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
}

void StatusItem::hide() { icon_->tray.hide(); }
bool StatusItem::isVisible() const { return icon_->tray.isVisible(); }

}  // namespace vorbel
