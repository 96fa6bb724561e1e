#pragma once

#include <QObject>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/notifications/NotificationCenter.h"

namespace vamsu::testing {

// The notification centre in memory: the pending requests with their due
// moments, the delivered ones, a status to set and an add that can fail.
// Answers at once, on the thread it was made on.
class FakeNotificationCenter final : public NotificationCenter {
 public:
  // The wall clock's seconds the due moments count from.
  std::function<double()> now = [] { return 0.0; };

  QObject* home() override { return &home_; }

  void pending(std::function<void(std::vector<PendingNotification>)> done) override { done(waiting); }

  void add(const NotificationRequest& request, std::function<void(std::optional<std::string>)> done) override {
    ++adds;
    if (failAdds) {
      done(std::string("refused"));
      return;
    }
    drop(waiting, {request.id});
    waiting.push_back({request.id, request.title, request.category, now() + request.after});
    if (onAdd) onAdd(request);
    done(std::nullopt);
  }
  void removePending(const std::vector<std::string>& ids) override { drop(waiting, ids); }
  void removeDelivered(const std::vector<std::string>& ids) override { drop(delivered, ids); }
  void authorization(std::function<void(NotificationAuthorization)> done) override {
    ++statusReads;
    done(status);
  }
  void requestAuthorization(std::function<void(bool)> done) override {
    ++requests;
    if (userAnswer) status = *userAnswer;
    done(status == NotificationAuthorization::authorized);
  }

  // Shows a pending request now.
  void deliver(const std::string& id) {
    const auto it = std::find_if(waiting.begin(), waiting.end(), [&](const auto& p) { return p.id == id; });
    if (it == waiting.end()) return;
    delivered.push_back(*it);
    waiting.erase(it);
  }
  std::vector<std::string> pendingIds() const {
    std::vector<std::string> ids;
    for (const auto& p : waiting) ids.push_back(p.id);
    return ids;
  }
  const PendingNotification* find(const std::string& id) const {
    const auto it = std::find_if(waiting.begin(), waiting.end(), [&](const auto& p) { return p.id == id; });
    return it == waiting.end() ? nullptr : &*it;
  }

  std::vector<PendingNotification> waiting;
  std::vector<PendingNotification> delivered;
  NotificationAuthorization status = NotificationAuthorization::authorized;
  bool failAdds = false;
  int adds = 0;
  int statusReads = 0;
  // The user's answer to the centre's own question; none leaves the status.
  std::optional<NotificationAuthorization> userAnswer;
  int requests = 0;
  std::function<void(const NotificationRequest&)> onAdd;

 private:
  static void drop(std::vector<PendingNotification>& list, const std::vector<std::string>& ids) {
    std::erase_if(list, [&](const auto& p) { return std::find(ids.begin(), ids.end(), p.id) != ids.end(); });
  }

  QObject home_;
};

}  // namespace vamsu::testing
