#include "Platform/Desktop/App/QtMainExecutor.h"

#include <QMetaObject>
#include <QObject>

namespace vorbel {

QtMainExecutor::QtMainExecutor() : context_(std::make_unique<QObject>()) {}
QtMainExecutor::~QtMainExecutor() = default;

void QtMainExecutor::post(std::function<void()> work) {
  // Queued events to one receiver are delivered in the order they were posted.
  QMetaObject::invokeMethod(context_.get(), std::move(work), Qt::QueuedConnection);
}

}  // namespace vorbel
