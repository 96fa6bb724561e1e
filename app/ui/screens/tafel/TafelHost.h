#pragma once

#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/Future.h"
#include "app/data/focusmodel/FocusSession.h"
#include "app/data/focusmodel/Moment.h"
#include "app/data/lockmodel/ZuveziResults.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "platform/time/TimerSource.h"

namespace vamsu {
class Clock;
}

namespace vamsu::app {
class FocusControl;
class FocusLockCalls;
class LockBridge;
}

namespace vamsu::app::tree {

// What the meal table needs of the store: the lock state as the screens
// see it, the session, and the lock core's meal calls.
class TafelStore {
 public:
  virtual ~TafelStore() = default;
  virtual std::optional<ZuveziState> lockState() const = 0;
  // The own session, else the mirrored one.
  virtual std::optional<FocusSession> session() const = 0;
  virtual Moment now() const = 0;
  virtual Future<StopResult> tableDone() = 0;
  virtual Future<Done> tableMore() = 0;
  virtual Future<Done> tableSeen() = 0;

  // The store's own.
  static std::unique_ptr<TafelStore> of(FocusControl& store, const LockBridge& lock, FocusLockCalls& calls);
};

// Around the home's page: watches the lock state for the meal question
// ("Nog aan tafel?") and for a finished meal, on every change of the store
// and every 15 s. The same question time is asked once; a finished meal is
// shown as a touch moment (unless the touch screen just showed it) and then
// acknowledged.
class TafelHost : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kCheckEvery{15};
  static constexpr std::chrono::seconds kRecentEnd{120};

  // Shows the question sheet over `host` (not dismissible) and calls
  // `closed` when it has closed; by default the meal question sheet, tests
  // put their own.
  using Asker = std::function<void(QWidget* host, std::function<void()> closed)>;
  static void setAsker(Asker asker);

  // `child` is the page (none: it is put in the host's layout later);
  // `parent` must be inside a StoreScope unless `useStore` follows.
  explicit TafelHost(QWidget* child, QWidget* parent = nullptr);
  ~TafelHost() override;

  // Runs on this store, clock and timers instead of the scope's (tests).
  void useStore(std::unique_ptr<TafelStore> store, Clock& clock, TimerSource& timers);

  QWidget* child() const { return child_; }
  bool asking() const { return asking_; }
  const std::optional<Moment>& lastAsked() const { return lastAsked_; }
  // One look at the lock state.
  void check();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void arm();
  void disarm();
  void later(std::function<void()> step);
  void showDone(const TableResult& result);

  QWidget* child_;
  std::unique_ptr<TafelStore> store_;
  Clock* clock_ = nullptr;
  TimerSource* timers_ = nullptr;
  TimerId timer_ = 0;
  std::vector<TimerId> pending_;
  std::optional<Moment> lastAsked_;
  bool asking_ = false;
  bool showingDone_ = false;
  bool shown_ = false;
};

}  // namespace vamsu::app::tree
