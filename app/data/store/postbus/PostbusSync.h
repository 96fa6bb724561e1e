#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/Future.h"
#include "app/data/postbus/PostbusApi.h"
#include "app/data/postbus/PostbusRecords.h"
#include "app/data/store/postbus/PostbusActions.h"
#include "app/data/store/postbus/PostbusLine.h"
#include "app/data/store/postbus/PostbusLinks.h"
#include "app/data/store/postbus/PostbusMemory.h"
#include "app/data/store/postbus/PostbusMissing.h"
#include "app/data/store/postbus/PostbusRounds.h"
#include "app/data/store/postbus/PostbusSchedule.h"
#include "app/data/store/postbus/PostbusSnapshots.h"
#include "app/data/study/ServiceHooks.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

namespace vamsu::app {

class FileMemory;
class LocalBackend;

// Keeps the study in step with the assistant mailbox: fetches the
// operations an assistant asked for in rounds, has the backend apply them,
// acknowledges them and uploads a snapshot of the study while an assistant
// is linked or a pairing code is open; makes the account, hands out pairing
// codes, unlinks assistants and deletes the account for the link sheet.
//
// The client as the store and the sheet see it. It owns its parts, each
// with its own state, and runs their life: started after a load, shown and
// hidden with the window, disposed with the store. The parts reach each
// other downwards (the line at the bottom, the sheet's actions at the top)
// and tell upwards by their signals; this one listens to them all, keeps
// the timers in step and tells the sheet.
class PostbusSync : public QObject {
  Q_OBJECT

 public:
  PostbusSync(LocalBackend& backend, QString baseUrl, std::shared_ptr<PostbusApi> api, FileMemory& memory,
              std::function<bool()> studyReady, Clock& clock, TimerSource& timers, QObject* parent = nullptr);
  ~PostbusSync() override;

  void start();
  void dispose();

  Future<Done> round() { return rounds_.round(); }
  Future<Done> pollLinks() { return actions_.pollLinks(); }
  void loadLinks() { actions_.loadLinks(); }
  void uploadSnapshot() { snapshots_.upload(); }
  void newCode() { actions_.newCode(); }
  void unlink(const PostbusLink& link) { actions_.unlink(link); }
  void wipe() { actions_.wipe(); }
  Future<std::string> deviceId() { return memory_.deviceId(); }

  // The app's window came into view or went out of it.
  void appShown();
  void appHidden();

  std::optional<PostbusIdentity> identity() const { return line_.identity(); }
  bool available() const { return line_.available(); }
  bool gone() const { return line_.gone(); }
  std::optional<PairCode> code() const { return links_.code(); }
  QString connectorUrl() const { return line_.baseUrl() + QStringLiteral("/mcp"); }
  const QString& baseUrl() const { return line_.baseUrl(); }
  bool linked() const { return links_.linked(); }
  const std::optional<std::vector<PostbusLink>>& links() const { return links_.links(); }
  bool busy() const { return actions_.busy(); }
  const std::optional<QString>& message() const { return actions_.message(); }
  bool disposed() const { return line_.closed(); }

 signals:
  // Any of what the sheet shows changed.
  void changed();

 private:
  void plan();
  void notify();
  void replanAndNotify();
  void onChange(const QString& table);
  void onAccountChanged(bool hasSecret);

  LocalBackend& backend_;
  std::shared_ptr<PostbusApi> api_;
  PostbusMemory memory_;
  PostbusLine line_;
  PostbusLinks links_;
  PostbusMissing missing_;
  PostbusSnapshots snapshots_;
  PostbusRounds rounds_;
  PostbusActions actions_;
  PostbusSchedule schedule_;
  bool started_ = false, shown_ = false;
  std::vector<QMetaObject::Connection> subscriptions_;
};

}  // namespace vamsu::app
