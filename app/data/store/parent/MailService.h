#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <stdexcept>

#include "app/core/Future.h"
#include "platform/json/JsonFwd.h"
#include "platform/time/TimerSource.h"

class QNetworkAccessManager;

namespace vamsu::app {

// The transfer failed: no answer within the limit, no connection, or an
// address the service may not be reached at.
struct MailTransferError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The product's mail service for parent mode: a JSON POST to a path under
// one base address, answered by its HTTP status. The parent's address and
// codes travel in the body, so only https is used, except plain http to
// this machine itself (tests); a redirect is not followed but answered as
// its status, so a body never goes anywhere else.
class MailService : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kLimit{15};

  MailService(QUrl base, TimerSource& timers, QObject* parent = nullptr);
  ~MailService() override;

  // The configured address; under the test marker VAMSU_MAIL_ROOT may
  // name another one.
  static QUrl configuredBase();
  QUrl base() const { return base_; }
  void setBase(QUrl base) { base_ = std::move(base); }

  // Posts `body` (sent in its own key order) to the path; the status, or a
  // MailTransferError after the limit or on a failure of the transfer.
  Future<int> post(const QString& path, const Json& body);

 private:
  QUrl base_;
  TimerSource& timers_;
  QNetworkAccessManager* network_ = nullptr;
};

}  // namespace vamsu::app
