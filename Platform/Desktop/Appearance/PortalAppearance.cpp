#include "Platform/Desktop/Appearance/PortalAppearance.h"

#include <QDBusArgument>
#include <QDBusPendingCall>
#include <QDBusVariant>

#include <initializer_list>
#include <utility>
#include <vector>

namespace vorbel {
namespace {

const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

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

  // The start's questions, asked in the constructor and answered by the first reading: each
  // key with ReadOne and, beside it, with the older Read, so a portal without ReadOne costs the
  // start no second wait.
  struct Question {
    Key key;
    QDBusPendingCall readOne;
    QDBusPendingCall read;
  };
  std::vector<Question> asked;

  std::chrono::milliseconds startReadLimit;

  State(QDBusConnection connection, std::chrono::milliseconds limit) : bus(std::move(connection)), startReadLimit(limit) {}

  QDBusPendingCall ask(const Key& key, const char* method) {
    QDBusMessage call = QDBusMessage::createMethodCall(portal, portalPath, settingsInterface, method);
    call << QString::fromLatin1(key.space) << QString::fromLatin1(key.name);
    return bus.asyncCall(call, int(startReadLimit.count()));
  }

  // Asks for every key at once, so the start waits for one answer's time (at most the limit,
  // once, when the portal cannot be reached) rather than one per key or per method.
  void askAll(std::initializer_list<Key> keys) {
    for (const Key& key : keys) asked.push_back({key, ask(key, "ReadOne"), ask(key, "Read")});
  }

  // Stores the answer to `question`; false when it is no answer.
  bool take(const Key& key, QDBusPendingCall& question) {
    question.waitForFinished();
    const QDBusMessage reply = question.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    store(settings, key.space, key.name, unwrap(reply.arguments().first()));
    return true;
  }

  // The start's answers, waited for only when first needed: the app builds itself meanwhile.
  // Read's answer counts only where the portal lacks ReadOne.
  void finishStartRead() {
    for (Question& question : std::exchange(asked, {})) {
      if (take(question.key, question.readOne)) continue;
      if (question.readOne.error().name() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) {
        take(question.key, question.read);
      }
    }
  }
};

PortalAppearance::PortalAppearance(BusAddress bus, std::chrono::milliseconds startReadLimit)
    : state_(std::make_unique<State>(connectToBus(bus), startReadLimit)) {
  State* state = state_.get();
  if (!state->bus.isConnected()) return;
  state->changed = std::make_unique<BusSignal>(
      state->bus, portal, portalPath, settingsInterface, "SettingChanged", [state](const QDBusMessage& message) {
        const QList<QVariant> args = message.arguments();
        if (args.size() < 3) return;
        // A change heard before the start's answers were taken in is newer than they are.
        state->finishStartRead();
        const Appearance before = appearanceFrom(state->settings);
        if (!store(state->settings, args[0].toString(), args[1].toString(), unwrap(args[2]))) return;
        const Appearance after = appearanceFrom(state->settings);
        if (after != before && state->onChange) state->onChange(after);
      });
  state->askAll({colorSchemeKey, reducedMotionKey, gnomeAnimationsKey, kdeAnimationKey});
}

PortalAppearance::~PortalAppearance() = default;

Appearance PortalAppearance::current() const {
  state_->finishStartRead();
  return appearanceFrom(state_->settings);
}

void PortalAppearance::setOnChange(std::function<void(const Appearance&)> onChange) {
  state_->onChange = std::move(onChange);
}

}  // namespace vorbel
