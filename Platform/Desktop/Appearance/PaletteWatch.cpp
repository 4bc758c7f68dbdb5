#include "Platform/Desktop/Appearance/PaletteWatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace vorbel {

// Qt sends the application itself a palette-change event once the new palette is in place.
class PaletteWatch::Filter final : public QObject {
 public:
  explicit Filter(std::function<void()> onChange) : onChange_(std::move(onChange)) {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange && onChange_) {
      onChange_();
    }
    return false;
  }

 private:
  std::function<void()> onChange_;
};

PaletteWatch::PaletteWatch(std::function<void()> onChange) : filter_(std::make_unique<Filter>(std::move(onChange))) {}

PaletteWatch::~PaletteWatch() = default;

}  // namespace vorbel
