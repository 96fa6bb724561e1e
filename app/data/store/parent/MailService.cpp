/*
 * Sends one JSON body to a path under the base address and answers with the HTTP status. `post`
 * checks the finished address first, then lets its own timer and the reply's `finished` signal
 * settle the same future.
 */
#include "app/data/store/parent/MailService.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>

#include "app/core/RunModes.h"
#include "platform/json/Json.h"

#ifndef TIRLU_MAIL_ROOT
#define TIRLU_MAIL_ROOT "https://tirlu.app/"
#endif

namespace vamsu::app {
namespace {

bool loopback(const QString& host) {
  if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

bool allowed(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  if (url.scheme() == QStringLiteral("https")) return true;
  return url.scheme() == QStringLiteral("http") && loopback(url.host());
}

}  // namespace

MailService::MailService(QUrl base, TimerSource& timers, QObject* parent)
    : QObject(parent), base_(std::move(base)), timers_(timers), network_(new QNetworkAccessManager(this)) {}

MailService::~MailService() = default;

QUrl MailService::configuredBase() {
  if (underTest()) {
    const QString root = qEnvironmentVariable("VAMSU_MAIL_ROOT");
    if (!root.isEmpty()) return QUrl(root);
  }
  return QUrl(QStringLiteral(TIRLU_MAIL_ROOT));
}

Future<int> MailService::post(const QString& path, const Json& body) {
  QUrl url = base_;
  // Paths come with a leading slash, so a base path of "/" is cut to nothing and "/api/oudercode"
  // does not become "//api/oudercode".
  QString basePath = url.path();
  while (basePath.endsWith(QLatin1Char('/'))) basePath.chop(1);
  url.setPath(basePath + path);
  if (!allowed(url)) return Future<int>::failedWith(MailTransferError("address refused"));

  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  // Zero turns Qt's own transfer timeout off; the timer below sets the limit.
  request.setTransferTimeout(0);
  const std::string text = body.dump();
  QNetworkReply* reply = network_->post(request, QByteArray(text.data(), qsizetype(text.size())));

  Future<int> out;
  QPointer<QNetworkReply> watched(reply);
  // The future fails before the abort, because `abort()` makes the reply emit `finished` and so
  // runs the handler below as well.
  const TimerId limit = timers_.start(std::chrono::duration_cast<std::chrono::milliseconds>(kLimit), [out, watched] {
    out.fail(std::make_exception_ptr(MailTransferError("no answer in time")));
    if (watched) watched->abort();
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply, out, limit] {
    timers_.cancel(limit);
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An HTTP error still counts as an answer: a 404 completes with 404, and a reply without a
    // status fails.
    if (status.isValid() && status.toInt() > 0) {
      out.complete(status.toInt());
    } else {
      out.fail(std::make_exception_ptr(MailTransferError(reply->errorString().toStdString())));
    }
  });
  return out;
}

}  // namespace vamsu::app
