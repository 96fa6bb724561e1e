#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

#include "app/data/postbus/PostbusApi.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

class QNetworkAccessManager;

namespace vamsu::app {

// The mailbox API over HTTP. Reaching the reply's head may take 20 s, and
// its body another 20 s; the limits run on the given timers. Only an https
// base address is used, or http to this machine itself: the secret must
// never cross a network in the clear.
class HttpPostbusApi final : public QObject, public PostbusApi {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kHeadLimit{20};
  static constexpr std::chrono::seconds kBodyLimit{20};

  HttpPostbusApi(QString baseUrl, QNetworkAccessManager& network, Clock& clock, TimerSource& timers,
                 QObject* parent = nullptr);

  // Whether requests to this base address may carry the secret.
  static bool safeAddress(const QString& baseUrl);

  Future<PostbusIdentity> registerAccount() override;
  Future<PairCode> code(const std::string& secret) override;
  Future<std::vector<PostbusLink>> links(const std::string& secret) override;
  Future<std::vector<PostbusLink>> unlink(const std::string& secret, const std::string& id) override;
  Future<PostbusOps> ops(const std::string& secret, const std::string& device) override;
  Future<Done> ack(const std::string& secret, const std::string& device, const std::vector<std::string>& ids) override;
  Future<Done> putSnapshot(const std::string& secret, const std::string& text) override;
  Future<Done> wipe(const std::string& secret) override;

 private:
  // Answers the reply's JSON object (empty for 204 without a body).
  Future<Json> send(const QByteArray& method, const QString& path, const std::optional<std::string>& secret,
                    const std::optional<std::string>& device, const std::optional<std::string>& body);
  std::vector<PostbusLink> linksOf(const Json& reply) const;

  QString baseUrl_;
  QNetworkAccessManager& network_;
  Clock& clock_;
  TimerSource& timers_;
};

}  // namespace vamsu::app
