#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/Future.h"
#include "app/data/study/StudyRows.h"
#include "platform/json/JsonFwd.h"
#include "platform/time/Clock.h"

namespace vamsu::app {

class FileMemory;
class StudyFigures;
class StudyTables;

// One planned notification: a test tomorrow, a registration deadline, or
// the work due on a day. Texts are Dutch only.
struct Reminder {
  QString id;  // "vamsu.herinnering." + kind + "." + key
  QDateTime at;
  QString title;
  std::optional<QString> text;

  Json toMap() const;
  QString toString() const;
  bool operator==(const Reminder&) const = default;
};

using CourseNameOf = std::function<std::optional<QString>(const QString& courseId)>;
using OpenTest = std::function<bool(const GradeItem&)>;

// The title with the course's name after it, unless the title already
// holds that name as a whole word.
QString testTitle(const QString& title, const std::optional<QString>& courseName);

// Whether a grade item is still an open test: no result, not settled, and
// its course not passed unless the item is of its open improvement.
OpenTest openTests(const StudyFigures& figures);

// The plan: the reminders after `now`, earliest first (equal moments by
// id), at most 40.
std::vector<Reminder> reminders(const CourseNameOf& courseName, const std::vector<GradeItem>& items,
                                const QDateTime& now, const OpenTest& open, std::optional<int> closeDays,
                                std::optional<int> openDays, const std::vector<Task>& tasks);
std::vector<Reminder> remindersOf(const StudyTables& study, const StudyFigures& figures, const QDateTime& now);

// The loaded study can be read: loaded, without an error, with a programme.
bool studyReadable(const StudyTables& study);

// Hands the reminder plan to the system ("plan" on "vamsu/meldingen"), read
// from the study's tables and figures.
// Nothing on this platform plans notifications: `attach` does nothing, so
// nothing is ever sent and the setting "herinneringen" is never written.
class RemindersSync : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kDebounce{2};
  static constexpr std::size_t kMost = 40;

  RemindersSync(const StudyTables& study, const StudyFigures& figures, Clock& clock, FileMemory& memory,
                QObject* parent = nullptr);
  ~RemindersSync() override;

  static RemindersSync*& current();

  Future<Done> attach();
  void detach();
  bool on() const { return on_; }
  // One plan run after those asked before; answers whether it was planned.
  Future<bool> plan(bool ask = false, bool force = false);

 private:
  Future<bool> send(bool ask, bool force);
  Future<Done> remember(bool on);

  const StudyTables& study_;
  const StudyFigures& figures_;
  Clock& clock_;
  FileMemory& memory_;
  bool on_ = false;
  bool attached_ = false;
  std::optional<std::string> accepted_;
  Future<Done> chain_ = done();
};

}  // namespace vamsu::app
