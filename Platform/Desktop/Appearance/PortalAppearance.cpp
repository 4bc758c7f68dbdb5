#include "Platform/Desktop/Appearance/PortalAppearance.h"

#include <QDBusArgument>
#include <QDBusPendingCall>
#include <QDBusVariant>

#include <vector>

namespace vorbel {
namespace {

const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
constexpr int startReadMillis = 1000;

struct Key {
  const char* space;
  const char* name;
};
constexpr Key colorSchemeKey{"org.freedesktop.appearance", "color-scheme"};
constexpr Key reducedMotionKey{"org.freedesktop.appearance", "reduced-motion"};
constexpr Key gnomeAnimationsKey{"org.gnome.desktop.interface", "enable-animations"};
constexpr Key kdeAnimationKey{"org.kde.kdeglobals.KDE", "AnimationDurationFactor"};

// Values come wrapped in one variant (ReadOne, SettingChanged) or two (the older Read).
QVariant unwrap(QVariant value) {
  while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
    value = value.value<QDBusVariant>().variant();
  }
  if (value.userType() == qMetaTypeId<QDBusArgument>()) {
    QDBusVariant inner;
    value.value<QDBusArgument>() >> inner;
    value = inner.variant();
  }
  return value;
}

// Stores `value` under its key; false for keys the appearance does not use or values of the
// wrong type.
bool store(PortalAppearanceSettings& settings, const QString& space, const QString& name, const QVariant& value) {
  auto is = [&](const Key& key) { return space == QLatin1String(key.space) && name == QLatin1String(key.name); };
  bool ok = false;
  if (is(colorSchemeKey) || is(reducedMotionKey)) {
    const unsigned number = value.toUInt(&ok);
    if (ok) (is(colorSchemeKey) ? settings.colorScheme : settings.reducedMotion) = number;
  } else if (is(gnomeAnimationsKey) && value.userType() == QMetaType::Bool) {
    settings.gnomeAnimations = value.toBool();
    ok = true;
  } else if (is(kdeAnimationKey)) {
    const double factor = value.toDouble(&ok);
    if (ok) settings.kdeAnimationFactor = factor;
  }
  return ok;
}

}  // namespace

struct PortalAppearance::State {
  QDBusConnection bus;
  PortalAppearanceSettings settings;
  std::function<void(const Appearance&)> onChange;
  std::unique_ptr<BusSignal> changed;

  explicit State(QDBusConnection connection) : bus(std::move(connection)) {}

  // Asks for every key at once with `method`, so the start waits for one answer's time (at most
  // the limit, once, when the portal cannot be reached) rather than one per key; the keys whose
  // portal lacks the method are left for the older one.
  std::vector<Key> readAtStart(const std::vector<Key>& keys, const char* method) {
    std::vector<QDBusPendingCall> calls;
    for (const Key& key : keys) {
      QDBusMessage call = QDBusMessage::createMethodCall(portal, portalPath, settingsInterface, method);
      call << QString::fromLatin1(key.space) << QString::fromLatin1(key.name);
      calls.push_back(bus.asyncCall(call, startReadMillis));
    }
    std::vector<Key> unknownMethod;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      calls[i].waitForFinished();
      const QDBusMessage reply = calls[i].reply();
      if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        store(settings, keys[i].space, keys[i].name, unwrap(reply.arguments().first()));
      } else if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) {
        unknownMethod.push_back(keys[i]);
      }
    }
    return unknownMethod;
  }
};

PortalAppearance::PortalAppearance(BusAddress bus) : state_(std::make_unique<State>(connectToBus(bus))) {
  State* state = state_.get();
  if (!state->bus.isConnected()) return;
  state->changed = std::make_unique<BusSignal>(
      state->bus, portal, portalPath, settingsInterface, "SettingChanged", [state](const QDBusMessage& message) {
        const QList<QVariant> args = message.arguments();
        if (args.size() < 3) return;
        const Appearance before = appearanceFrom(state->settings);
        if (!store(state->settings, args[0].toString(), args[1].toString(), unwrap(args[2]))) return;
        const Appearance after = appearanceFrom(state->settings);
        if (after != before && state->onChange) state->onChange(after);
      });
  // ReadOne where the portal has it, else the older Read.
  const std::vector<Key> older =
      state->readAtStart({colorSchemeKey, reducedMotionKey, gnomeAnimationsKey, kdeAnimationKey}, "ReadOne");
  if (!older.empty()) state->readAtStart(older, "Read");
}

PortalAppearance::~PortalAppearance() = default;

Appearance PortalAppearance::current() const { return appearanceFrom(state_->settings); }

void PortalAppearance::setOnChange(std::function<void(const Appearance&)> onChange) {
  state_->onChange = std::move(onChange);
}

}  // namespace vorbel
