#include "host/channels/LiveFocusChannel.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>

#include "host/cloud/FocusCloud.h"
#include "platform/channels/ChannelNames.h"
#include "platform/files/FileSystem.h"
#include "platform/json/Json.h"
#include "platform/wake/SleepClock.h"

namespace vamsu::host {
namespace {

const MethodError kReadFailed{"lezen", "iCloud gaf het record niet.", Json()};

std::optional<std::string> stringMember(const Json& map, const char* key) {
  if (!map.is_object()) return std::nullopt;
  const auto it = map.find(key);
  if (it == map.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

LiveFocusChannel::LiveFocusChannel(FocusCloud& cloud, std::function<QString()> cloudFolder)
    : cloud_(cloud), cloudFolder_(std::move(cloudFolder)) {}

void LiveFocusChannel::install(Messenger& messenger) const {
  messenger.setHandler(channels::kLiveFocus,
                       [this](const std::string& method, const Json& arguments,
                              Responder respond) { handle(method, arguments, respond); });
}

void LiveFocusChannel::handle(const std::string& method, const Json& arguments,
                              const Responder& respond) const {
  if (method == "wolk" && arguments.is_string()) {
    const FocusCloud::Loaded read = cloud_.load(arguments.get<std::string>());
    if (read.failed) {
      respond(kReadFailed);
    } else {
      respond(read.record.value_or(Json()));
    }
    return;
  }
  if (method == "bewaar") {
    const auto name = stringMember(arguments, "naam");
    const auto text = stringMember(arguments, "tekst");
    if (name && text) {
      // The cloud answers exactly once, also for a save that never reports.
      cloud_.save(*name, *text, [respond](bool saved) { respond(Json(saved)); });
      return;
    }
  }
  if (method == "bronBewaar") {
    if (const auto text = stringMember(arguments, "tekst")) {
      respond(Json(cloud_.saveRaw(kSourceRecord, *text)));
      return;
    }
  }
  if (method == "bronLees") {
    // A store that cannot be read is an error, so that the app side never
    // takes a failed read for "no record".
    const FocusCloud::Loaded read = cloud_.load(kSourceRecord);
    if (read.failed) {
      respond(kReadFailed);
    } else {
      respond(read.record.value_or(Json()));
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
    try {
      FileSystem::real().makeFolders(documents);  // open to its owner only, as the data folder
    } catch (const FileError&) {
      // shows below
    }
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

ComeBackSignal::ComeBackSignal(Messenger& messenger, const SleepClock& sleep, TimerSource& timers)
    : messenger_(messenger), sleep_(sleep), timers_(timers), asleep_(sleep.asleep()) {
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
      if (s == Qt::ApplicationActive) send();
    });
  }
  poll_ = timers_.start(kWakePoll, [this] { poll(); });
}

ComeBackSignal::~ComeBackSignal() {
  if (poll_) timers_.cancel(poll_);
}

void ComeBackSignal::send() {
  messenger_.invoke(channels::kLiveFocus, "terug", Json(), nullptr, ChannelEnd::App);
}

void ComeBackSignal::poll() {
  poll_ = 0;
  const auto asleep = sleep_.asleep();
  if (asleep > asleep_) send();
  asleep_ = asleep;
  poll_ = timers_.start(kWakePoll, [this] { poll(); });
}

}  // namespace vamsu::host
