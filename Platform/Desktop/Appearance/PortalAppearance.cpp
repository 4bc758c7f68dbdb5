#include "Platform/Desktop/Appearance/PortalAppearance.h"

#include <QDBusArgument>
#include <QDBusVariant>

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

  // ReadOne where the portal has it, else the older Read. False when the portal cannot be
  // reached, so the start does not wait for it again for every key.
  bool readAtStart(const Key& key) {
    for (const char* method : {"ReadOne", "Read"}) {
      QDBusMessage call = QDBusMessage::createMethodCall(portal, portalPath, settingsInterface, method);
      call << QString::fromLatin1(key.space) << QString::fromLatin1(key.name);
      const QDBusMessage reply = bus.call(call, QDBus::Block, startReadMillis);
      if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        store(settings, key.space, key.name, unwrap(reply.arguments().first()));
        return true;
      }
      if (reply.errorName() == QLatin1String("org.freedesktop.portal.Error.NotFound")) return true;
      if (reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) return false;
    }
    return true;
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
  for (const Key& key : {colorSchemeKey, reducedMotionKey, gnomeAnimationsKey, kdeAnimationKey}) {
    if (!state->readAtStart(key)) break;
  }
}

PortalAppearance::~PortalAppearance() = default;

Appearance PortalAppearance::current() const { return appearanceFrom(state_->settings); }

void PortalAppearance::setOnChange(std::function<void(const Appearance&)> onChange) {
  state_->onChange = std::move(onChange);
}

}  // namespace vorbel
