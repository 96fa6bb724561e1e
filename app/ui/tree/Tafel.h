#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app/core/Future.h"
#include "app/data/focus/FocusSession.h"
#include "app/data/focus/Moment.h"
#include "app/data/lock/ZuveziResults.h"
#include "app/data/lock/ZuveziState.h"
#include "app/data/tree/FirstMinute.h"
#include "app/data/tree/TreeState.h"
#include "app/ui/tree/CourseTree.h"
#include "platform/time/TimerSource.h"

namespace vamsu {
class Clock;
}

namespace vamsu::app {
class AppStore;
}

namespace vamsu::app::tree {

// The meal table's tree: it grows from seed to full over the 90 minutes of
// a meal, replays the first focus minute in the meal's first minute, and
// stands under the key of the meal code ("tafel" without one).
class Tafel {
 public:
  static constexpr Duration kFull = std::chrono::minutes(90);

  // Now minus the session's start, never negative.
  static Duration elapsed(const FocusSession& session, Moment now);
  static TreeState state(Duration elapsed);
  // The first minute while the meal is in it, else none.
  static std::optional<FirstMinute> firstMinute(Duration elapsed);
  // The tree key: the code given, else the lock state's meal code, else
  // "tafel" when that is none or empty.
  static QString codeOf(const std::optional<QString>& code, const std::optional<ZuveziState>& lock);
  // The colour number of the session's course; 0 without one.
  static int colorOf(const AppStore& store, const std::optional<FocusSession>& session);
  // The view's values for a meal `elapsed` into its session, or full when
  // `done`.
  static CourseTree::Config tree(const AppStore& store, Duration elapsed, const std::optional<FocusSession>& session,
                                 double size, const std::optional<QString>& code = std::nullopt, bool done = false,
                                 bool ground = false, double reveal = 1);
  // "Aan tafel".
  static QString line();

  // The meal tree in a focus card's visual of `box`: its foot on a short
  // ground line at the card's ground.
  static QWidget* slot(const AppStore& store, QSizeF box, Moment now, const std::optional<FocusSession>& session,
                       const std::optional<QString>& code = std::nullopt, bool done = false, double reveal = 1,
                       QWidget* parent = nullptr);
};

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
  static std::unique_ptr<TafelStore> of(AppStore& store);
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
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vamsu::app::tree
