#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vamsu::testing {

// The desktop's Settings portal as far as the text scale goes, on a bus
// connection of its own: it answers `ReadOne` (unless it plays the first
// version of the portal, which has only `Read` and wraps its value twice)
// for GNOME's `text-scaling-factor`, an error for every other key, and
// sends `SettingChanged` when the test changes the value. It answers from
// the test's thread, so a caller that waited for the answer would wait for
// the bus's whole timeout instead; held, it answers only when the test
// says so.
class FakeSettingsPortal : public QDBusVirtualObject {
 public:
  static inline const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
  static inline const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
  static inline const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
  static inline const QString kSchema = QStringLiteral("org.gnome.desktop.interface");
  static inline const QString kKey = QStringLiteral("text-scaling-factor");

  // `factor` none: the portal does not know the key.
  FakeSettingsPortal(QDBusConnection bus, std::optional<double> factor, bool firstVersion = false)
      : bus_(std::move(bus)), factor_(factor), firstVersion_(firstVersion) {}
  ~FakeSettingsPortal() override {
    bus_.unregisterService(kService);
    bus_.unregisterObject(kPath);
  }

  // Takes the portal's name on its bus.
  bool publish() { return bus_.registerVirtualObject(kPath, this) && bus_.registerService(kService); }

  // The user changes the setting: the portal tells everyone.
  void change(double factor) {
    factor_ = factor;
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
    signal << kSchema << kKey << QVariant::fromValue(QDBusVariant(factor));
    bus_.send(signal);
  }

  int asked() const { return asked_; }
  // Called after each question was answered.
  std::function<void()> onAsked;

  // A slow portal: questions wait unanswered until `answerHeld`.
  void hold() { holding_ = true; }
  int held() const { return static_cast<int>(held_.size()); }
  // Answers the questions held, with the value of this moment, and those
  // that come later at once.
  void answerHeld() {
    holding_ = false;
    for (const auto& [message, connection] : std::exchange(held_, {})) answer(message, connection);
  }

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != kInterface) return false;
    if (holding_) {
      held_.emplace_back(message, connection);
      return true;
    }
    answer(message, connection);
    return true;
  }

 private:
  void answer(const QDBusMessage& message, QDBusConnection connection) {
    const QString method = message.member();
    const bool known = method == QStringLiteral("Read") || (method == QStringLiteral("ReadOne") && !firstVersion_);
    const QVariantList args = message.arguments();
    QDBusMessage reply;
    if (!known) {
      reply = message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method"));
    } else if (args.size() != 2 || args.at(0).toString() != kSchema || args.at(1).toString() != kKey || !factor_) {
      reply = message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                       QStringLiteral("Requested setting not found"));
    } else if (method == QStringLiteral("Read")) {
      reply = message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(*factor_)))));
    } else {
      reply = message.createReply(QVariant::fromValue(QDBusVariant(*factor_)));
    }
    connection.send(reply);
    ++asked_;
    if (onAsked) onAsked();
  }

  QDBusConnection bus_;
  std::optional<double> factor_;
  bool firstVersion_;
  int asked_ = 0;
  bool holding_ = false;
  std::vector<std::pair<QDBusMessage, QDBusConnection>> held_;
};

}  // namespace vamsu::testing
