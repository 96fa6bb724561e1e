#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

class CheckRing;
class KitLabel;
class PrimaryButton;
class RowHover;

// A short Dutch day ("ma 7 dec") or range ("30 nov–4 dec", "25–29 jan");
// the year is never shown.
QString dateRange(const QDate& day, const std::optional<QDate>& last = std::nullopt);
// How many lines a row title may take: 2 when the text is scaled above
// 1.3, else 1.
int titleLines(const QWidget* context);
int titleLinesAt(double textScale);

// The card of the task to do first: its ring on the first title line, the
// title, the course and a second meta text, and the focus button beside
// it (wide) or under it (narrow), on a highlighted surface.
class FirstCard : public KitWidget {
  Q_OBJECT

 public:
  struct Data {
    QString title{};
    QString eyebrow{};
    bool done = false;
    std::function<void()> onToggle{};
    std::function<void()> onOpen{};
    std::optional<int> courseColor{};
    QString courseName{};
    QString meta{};
    bool metaLate = false;
    QString buttonLabel{};
    std::function<void()> onButton{};
  };

  explicit FirstCard(Data data, QWidget* parent = nullptr);

  void setDone(bool done);
  CheckRing* ring() const { return ring_; }
  KitLabel* title() const { return title_; }
  PrimaryButton* button() const { return button_; }

 protected:
  void themeChanged() override;

 private:
  void arrange();

  Data data_;
  CheckRing* ring_;
  KitLabel* title_;
  PrimaryButton* button_;
  QWidget* body_;
};

// A course card: the course dot and its code line, the course name, and
// rows of its open tests.
class BusyCourseCard : public KitWidget {
  Q_OBJECT

 public:
  BusyCourseCard(int courseColor, const QString& eyebrow, const QString& name, std::vector<QWidget*> rows,
                 std::function<void()> onTap, QWidget* parent = nullptr);
};

// A task row: a check ring (or a time, or nothing) in the leading column,
// the title with its course, and a trailing text; highlighted on hover.
class TaskCheckRow : public KitWidget {
  Q_OBJECT

 public:
  struct Data {
    QString title{};
    bool done = false;
    std::function<void()> onToggle{};
    std::function<void()> onOpen{};
    std::optional<int> courseColor{};
    QString courseName{};
    QString trailing{};
    bool trailingLate = false;
    QString time{};
    bool strongTitle = false;
    double bleed = 12;
  };

  explicit TaskCheckRow(Data data, QWidget* parent = nullptr);

  void setDone(bool done);
  CheckRing* ring() const { return ring_; }
  KitLabel* title() const { return title_; }
  QWidget* timeCell() const { return time_; }

 private:
  Data data_;
  CheckRing* ring_ = nullptr;
  QWidget* time_ = nullptr;
  KitLabel* title_;
};

// A test in a course card: its title, a fill-in line or a meta text, and
// the days to go.
class TestRow : public KitWidget {
  Q_OBJECT

 public:
  TestRow(const QString& title, const QString& meta, std::optional<int> days, const QString& fillIn,
          std::function<void()> onTap, QWidget* parent = nullptr);
};

// A course: its dot and name, a fill-in line or a meta text, and a value.
class CourseRow : public KitWidget {
  Q_OBJECT

 public:
  struct Data {
    int courseColor = 0;
    QString name{};
    QString meta{};
    QString fillIn{};
    bool fillInWarning = false;
    QString value{};
    KitColor valueColor{};
    std::function<void()> onTap{};
  };

  explicit CourseRow(Data data, QWidget* parent = nullptr);
};

// A course that comes later: its dot, its name and when.
class LaterRow : public KitWidget {
  Q_OBJECT

 public:
  LaterRow(int courseColor, const QString& name, const QString& trailing, std::function<void()> onTap,
           QWidget* parent = nullptr);
};

// A row that asks for something to be filled in: the fill-in icon, the
// label in `accent`, a chevron.
class FillInRow : public KitWidget {
  Q_OBJECT

 public:
  FillInRow(const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);
};

}  // namespace vamsu::app
