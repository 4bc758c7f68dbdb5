#pragma once
// Following the application becoming the active one: one of its windows took the focus from
// another program's, so what it shows may have changed on the desktop meanwhile.
#include <QObject>

#include <functional>
#include <memory>

namespace vorbel {

// Runs `action` each time the application becomes active, for as long as the answer lives;
// none without a Qt application.
std::unique_ptr<QObject> whenApplicationBecomesActive(std::function<void()> action);

}  // namespace vorbel
