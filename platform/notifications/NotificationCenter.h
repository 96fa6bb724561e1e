#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QObject;

namespace vamsu {

// A local notification to show once, a number of seconds after it is added.
struct NotificationRequest {
  std::string id;
  std::string title;
  std::string category;  // empty: none
  double after = 1;      // seconds

  bool operator==(const NotificationRequest&) const = default;
};

// A request that has not been shown yet, with the moment it is due (seconds
// since 1970 on the wall clock as read now); none when it has no next moment.
struct PendingNotification {
  std::string id;
  std::string title;
  std::string category;
  std::optional<double> due;

  bool operator==(const PendingNotification&) const = default;
};

// Whether notifications may be shown, as the system's raw values.
enum class NotificationAuthorization {
  notDetermined = 0,
  denied = 1,
  authorized = 2,
  provisional = 3,
  ephemeral = 4,
};

// The local-notification centre: the requests waiting for their moment and
// the notifications already shown. It lives on one thread (the UI thread)
// and is called only there; every answer comes back there, by callback.
// Removals take effect without an answer.
class NotificationCenter {
 public:
  virtual ~NotificationCenter() = default;

  // The object whose thread the centre lives on.
  virtual QObject* home() = 0;

  virtual void pending(std::function<void(std::vector<PendingNotification>)> done) = 0;
  // Adds or replaces the request of that id; the answer is an error or none.
  virtual void add(const NotificationRequest& request, std::function<void(std::optional<std::string>)> done) = 0;
  virtual void removePending(const std::vector<std::string>& ids) = 0;
  virtual void removeDelivered(const std::vector<std::string>& ids) = 0;
  virtual void authorization(std::function<void(NotificationAuthorization)> done) = 0;
  // Asks to be allowed; the answer is whether notifications now may be shown.
  virtual void requestAuthorization(std::function<void(bool)> done) = 0;
};

}  // namespace vamsu
