/*
 * Turns each mailbox call into one HTTP request and its JSON answer into records. The public
 * methods share one path: send checks the base address, sets the headers, runs the two time limits
 * and reduces the outcome to a JSON object or an error, and the continuation given to then picks
 * out the fields. Nothing is remembered between calls; what a running request needs lives in a
 * Pending shared by its own handlers. The error that comes out tells a missing reply, an unusable
 * one and a refusal apart.
 */
#include "app/data/postbus/HttpPostbusApi.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QUrl>

#include <cmath>
#include <memory>

#include "app/data/study/StudyJson.h"
#include "app/data/study/StudyTime.h"
#include "platform/json/SmallJson.h"

namespace vamsu::app {
namespace {

// Texts for PostbusFormatError: the first for a successful status whose body is no JSON object,
// the other two for an object that lacks the fields the call needs.
const char* const kNoReply = "Geen antwoord van de postbus";
const char* const kNoIdentity = "Geen identiteit van de postbus";
const char* const kNoCode = "Geen koppelcode van de postbus";

// A missing key and a value of another type both read as none, so callers need one check. An empty
// text is still a value, which is why registerAccount tests for it separately.
std::optional<std::string> textAt(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The body as text, in the character set its type declares (UTF-8 when it
// declares none or one this machine does not know).
std::string decodedBody(QNetworkReply& reply, const QByteArray& bytes) {
  const QByteArray type = reply.header(QNetworkRequest::ContentTypeHeader).toByteArray();
  for (QByteArray part : type.split(';')) {
    part = part.trimmed();
    if (!part.toLower().startsWith("charset=")) continue;
    QByteArray name = part.mid(8).trimmed();
    // The name may stand in quotes, as in charset="iso-8859-1", and the decoder is looked up
    // without them.
    if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"')) name = name.mid(1, name.size() - 2);
    QStringDecoder decoder(name.constData());
    // UTF-8 bodies skip the decoder, because the bytes returned at the end already are what the
    // JSON parser gets. An unknown name also falls through to that return.
    if (decoder.isValid() && !name.toLower().startsWith("utf-8")) return QString(decoder(bytes)).toStdString();
  }
  return bytes.toStdString();
}

}  // namespace

// The network, clock and timers are held by reference, so they must outlive this object.
HttpPostbusApi::HttpPostbusApi(QString baseUrl, QNetworkAccessManager& network, Clock& clock, TimerSource& timers,
                               QObject* parent)
    : QObject(parent), baseUrl_(std::move(baseUrl)), network_(network), clock_(clock), timers_(timers) {}

bool HttpPostbusApi::safeAddress(const QString& baseUrl) {
  const QUrl url(baseUrl, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https")) return true;
  if (scheme != QLatin1String("http")) return false;
  // Plain http stays on this machine (a local test server), never a network.
  if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(url.host());
  return !address.isNull() && address.isLoopback();
}

Future<Json> HttpPostbusApi::send(const QByteArray& method, const QString& path,
                                  const std::optional<std::string>& secret, const std::optional<std::string>& device,
                                  const std::optional<std::string>& body) {
  // Checked on every call, before the secret is put into a header. The future returned here has
  // already failed and no request was made.
  if (!safeAddress(baseUrl_)) {
    return Future<Json>::failedWith(PostbusNetworkError("Geen veilig adres van de postbus"));
  }
  QNetworkRequest request(QUrl(baseUrl_ + path));
  // A redirect to another server would take the secret along.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  if (secret) request.setRawHeader("Authorization", "Bearer " + QByteArray::fromStdString(*secret));
  if (device) request.setRawHeader("X-Vamsu-Device", QByteArray::fromStdString(*device));
  // Stays empty for a call without a body, which then declares no content type either.
  QByteArray bytes;
  if (body) {
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    bytes = QByteArray::fromStdString(*body);
  }
  QNetworkReply* reply = network_.sendCustomRequest(request, method, bytes);

  // State of one running request, shared by the timer callback and both reply handlers, so it
  // lives as long as the last of them. The reply is a QPointer because the callback may still
  // exist after the reply is deleted; a timer of 0 means none is running.
  struct Pending {
    QPointer<QNetworkReply> reply;
    TimerId timer = 0;
    bool headSeen = false;
    bool timedOut = false;
  };
  auto pending = std::make_shared<Pending>();
  pending->reply = reply;
  const auto expire = [pending] {
    pending->timer = 0;
    // Set before abort, which emits finished at once: the handler below must already see the flag
    // to report a time-out instead of the text of the abort.
    pending->timedOut = true;
    if (pending->reply) pending->reply->abort();
  };
  pending->timer = timers_.start(kHeadLimit, expire);
  connect(reply, &QNetworkReply::metaDataChanged, this, [this, pending, expire] {
    // Qt may emit this signal more than once for a reply. Only the first one swaps the head limit
    // for the body limit, so later ones can't prolong the wait.
    if (pending->headSeen || pending->timedOut) return;
    pending->headSeen = true;
    timers_.cancel(pending->timer);
    pending->timer = timers_.start(kBodyLimit, expire);
  });

  Future<Json> result;
  connect(reply, &QNetworkReply::finished, this, [this, pending, reply, result] {
    timers_.cancel(pending->timer);
    pending->timer = 0;
    // The handler runs inside a signal of the reply, so deletion waits for the event loop; the
    // reads below still need the object.
    reply->deleteLater();
    const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Tested before the status: a reply aborted halfway through its body already has a status and
    // would otherwise be judged as an answer.
    if (pending->timedOut) {
      result.fail(std::make_exception_ptr(PostbusNetworkError("Time-out van de postbus")));
      return;
    }
    // Without a status no HTTP answer arrived, as with a refused connection. A 404 does have one
    // and goes on to the refusal below.
    if (!statusValue.isValid()) {
      result.fail(std::make_exception_ptr(PostbusNetworkError(reply->errorString().toStdString())));
      return;
    }
    const int status = statusValue.toInt();
    const QByteArray raw = reply->readAll();
    std::optional<Json> parsed;
    if (!raw.isEmpty()) parsed = parseSmallJson(decodedBody(*reply, raw));
    if (status >= 200 && status <= 299) {
      // Only an empty 204 may lack an object. A 200 with an empty body or with a JSON array fails
      // as unusable.
      if (!parsed && status == 204) {
        result.complete(Json::object());
      } else if (parsed && parsed->is_object()) {
        result.complete(std::move(*parsed));
      } else {
        result.fail(std::make_exception_ptr(PostbusFormatError(kNoReply)));
      }
      return;
    }
    std::optional<std::string> error;
    // The server's own text is optional: a refusal with a body that is no object still gives a
    // PostbusError with its status.
    if (parsed && parsed->is_object()) error = textAt(*parsed, "error");
    result.fail(std::make_exception_ptr(
        PostbusError(status, std::move(error), retryAfterOf(reply->rawHeader("Retry-After").toStdString()))));
  });
  return result;
}

// A missing list reads as no links instead of an error, and entries without a usable id are
// dropped. The clock is read once, so all links without a readable "since" get the same moment.
std::vector<PostbusLink> HttpPostbusApi::linksOf(const Json& reply) const {
  std::vector<PostbusLink> links;
  const auto list = reply.find("links");
  if (list == reply.end() || !list->is_array()) return links;
  const std::int64_t now = clock_.nowMicros();
  for (const Json& entry : *list) {
    if (auto link = PostbusLink::fromJson(entry, now)) links.push_back(std::move(*link));
  }
  return links;
}

Future<PostbusIdentity> HttpPostbusApi::registerAccount() {
  return send("POST", QStringLiteral("/app/register"), std::nullopt, std::nullopt, std::nullopt)
      .then([base = baseUrl_.toStdString()](const Json& reply) {
        const auto user = textAt(reply, "user_id"), secret = textAt(reply, "secret");
        if (!user || user->empty() || !secret || secret->empty()) throw PostbusFormatError(kNoIdentity);
        return PostbusIdentity{base, *user, *secret};
      });
}

Future<PairCode> HttpPostbusApi::code(const std::string& secret) {
  return send("POST", QStringLiteral("/app/code"), secret, std::nullopt, std::nullopt).then([](const Json& reply) {
    const auto display = reply.find("display");
    // A "display" that is present and not null decides alone: {"display": 5, "code": "AB"} fails,
    // since a wrong type does not fall back to "code". With a null "display" the "code" is used.
    const bool hasDisplay = display != reply.end() && !display->is_null();
    const auto code = hasDisplay ? (display->is_string() ? std::optional(display->get<std::string>()) : std::nullopt)
                                 : textAt(reply, "code");
    const auto expires = textAt(reply, "expires_at");
    const auto at = expires ? parseMoment(*expires) : std::nullopt;
    if (!code || !at) throw PostbusFormatError(kNoCode);
    return PairCode{*code, *at};
  });
}

Future<std::vector<PostbusLink>> HttpPostbusApi::links(const std::string& secret) {
  // The continuation calls the member linksOf, which reads the clock, so this object is passed
  // along as its context.
  return send("GET", QStringLiteral("/app/links"), secret, std::nullopt, std::nullopt)
      .then(this, [this](const Json& reply) { return linksOf(reply); });
}

Future<std::vector<PostbusLink>> HttpPostbusApi::unlink(const std::string& secret, const std::string& id) {
  // As a URI component: everything but letters, digits and -_.!~*'() is
  // escaped, so an id can never reach another path.
  const QByteArray encoded = QUrl::toPercentEncoding(QString::fromStdString(id), "!~*'()");
  // An id "a/b" has become "a%2Fb" here. Percent-encoding leaves ASCII only, so reading it as
  // Latin-1 loses nothing.
  return send("DELETE", QStringLiteral("/app/links/") + QString::fromLatin1(encoded), secret, std::nullopt,
              std::nullopt)
      .then(this, [this](const Json& reply) { return linksOf(reply); });
}

Future<PostbusOps> HttpPostbusApi::ops(const std::string& secret, const std::string& device) {
  return send("GET", QStringLiteral("/app/ops"), secret, device, std::nullopt).then([](const Json& reply) {
    PostbusOps out;
    const auto linked = reply.find("linked");
    out.linked = linked != reply.end() && linked->is_boolean() && linked->get<bool>();
    const auto list = reply.find("ops");
    // Counts the entries as sent, including those PostbusOp::fromJson drops. It stands in for a
    // missing "waiting": three entries, one without an id, give two ops and a waiting of 3.
    std::int64_t raw = 0;
    if (list != reply.end() && list->is_array()) {
      raw = static_cast<std::int64_t>(list->size());
      for (const Json& entry : *list) {
        if (auto op = PostbusOp::fromJson(entry)) out.ops.push_back(std::move(*op));
      }
    }
    const auto waiting = reply.find("waiting");
    if (waiting != reply.end() && waiting->is_number()) {
      // Read as a double so that whole and fractional numbers both work; 7.9 becomes 7.
      const double value = waiting->get<double>();
      out.waiting = std::isfinite(value) ? static_cast<std::int64_t>(value) : raw;
    } else {
      out.waiting = raw;
    }
    return out;
  });
}

Future<Done> HttpPostbusApi::ack(const std::string& secret, const std::string& device,
                                 const std::vector<std::string>& ids) {
  Json body = Json::object();
  body["ids"] = ids;
  // The answer's fields are ignored, yet send still demands a JSON object or an empty 204, so a
  // 200 without a body fails the call. An empty list of ids is sent as well.
  return send("POST", QStringLiteral("/app/ack"), secret, device, encodeJson(body)).then([](const Json&) {
    return Done{};
  });
}

Future<Done> HttpPostbusApi::putSnapshot(const std::string& secret, const std::string& text) {
  // The text goes out unchanged and is declared as JSON, so the caller must pass a finished
  // document such as snapshotText builds.
  return send("PUT", QStringLiteral("/app/snapshot"), secret, std::nullopt, text).then([](const Json&) {
    return Done{};
  });
}

Future<Done> HttpPostbusApi::wipe(const std::string& secret) {
  return send("DELETE", QStringLiteral("/app"), secret, std::nullopt, std::nullopt).then([](const Json&) {
    return Done{};
  });
}

}  // namespace vamsu::app
