#include "host/channels/LiveFocusChannel.h"

#include <QDir>
#include <QFileInfo>

#include "platform/channels/ChannelNames.h"
#include "platform/records/RecordStore.h"
#include "platform/time/Clock.h"

namespace vamsu::host {

LiveFocusChannel::LiveFocusChannel(RecordStore& records, Clock& clock,
                                   std::function<QString()> cloudFolder)
    : records_(records), clock_(clock), cloudFolder_(std::move(cloudFolder)) {}

void LiveFocusChannel::install(Messenger& messenger) const {
  messenger.setHandler(channels::kLiveFocus,
                       [this](const std::string& method, const Json& arguments,
                              Responder respond) { handle(method, arguments, respond); });
}

Json LiveFocusChannel::replyOf(const CloudRecord& record) {
  const auto text = record.fields.find("tekst");
  if (text == record.fields.end() || !text->is_string()) return nullptr;
  double op = static_cast<double>(record.modifiedMillis.value_or(kDistantPastMillis));
  if (auto at = record.fields.find("op"); at != record.fields.end() && at->is_number()) {
    op = at->get<double>();
  }
  return Json{{"tekst", *text}, {"op", op}};
}

void LiveFocusChannel::handle(const std::string& method, const Json& arguments,
                              const Responder& respond) const {
  if (method == "bronBewaar" && arguments.is_object()) {
    const auto text = arguments.find("tekst");
    if (text != arguments.end() && text->is_string()) {
      CloudRecord record;
      record.type = kRecordType;
      const std::int64_t now = clock_.nowMillis();
      record.fields = Json{{"tekst", *text}, {"op", now}};
      record.modifiedMillis = now;
      respond(Json(records_.save(kSourceRecord, record)));
      return;
    }
  }
  if (method == "bronLees") {
    // A store that cannot be read is an error, so that the app side never
    // takes a failed read for "no record".
    try {
      const auto record = records_.load(kSourceRecord);
      respond(record ? replyOf(*record) : Json(nullptr));
    } catch (const std::exception&) {
      respond(MethodError{"lezen", "iCloud gaf het record niet.", Json()});
    }
    return;
  }
  if (method == "container") {
    const QString folder = cloudFolder_();
    // A cloud folder that is not there (a synchronised folder not mounted
    // yet) is no cloud: making it here would start an empty second study.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
      respond(Json(nullptr));
      return;
    }
    const QString documents = QDir(folder).filePath(QStringLiteral("Documents"));
    QDir(folder).mkdir(QStringLiteral("Documents"));  // a failure shows below
    respond(QFileInfo(documents).isDir() ? Json(documents.toStdString()) : Json(nullptr));
    return;
  }
  if (method == "download" && arguments.is_string()) {
    // Files in the cloud folder are always on this machine: nothing to fetch.
    respond(Json(nullptr));
    return;
  }
  respond(NotImplemented{});
}

}  // namespace vamsu::host
