/*
 * Checks the ScreenHarness and the way pages are meant to behave on it, using two small widgets
 * made here. TaskPage fills its rows from the store and refills them in place, which lets a test
 * change the study underneath while text, focus and scroll position must hold. TickingClock
 * repaints on the injected timers, which lets a test count which widgets paint in a second. The
 * last test compares the shown root with the size, look and language that were asked for. Time
 * moves by screen.advance, so no test waits for real seconds.
 */
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <vector>

#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/base/PhoneFrame.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/root/VamsuApp.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/theme/AppTheme.h"
#include "tests/support/ScreenHarness.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::PaintCounter;
using testing::ScreenHarness;
using testing::ScreenSetup;
using testing::ScreenSetupName;
using testing::screenSetups;

Json course(const char* id, const char* name, int sort) { return Json{{"id", id}, {"name", name}, {"sort", sort}}; }

// Task i has id ti and is due i days after 11 June 2024, so 80 tasks run to 29 August. With a date
// each, the order by due date is the order by index, and row(40) is task 40.
Json studyWithTasks(int count) {
  Json tasks = Json::array();
  for (int i = 0; i < count; ++i) {
    tasks.push_back(Json{{"id", "t" + std::to_string(i)},
                         {"title", "Taak " + std::to_string(i)},
                         {"due_date", QDate(2024, 6, 11).addDays(i).toString(Qt::ISODate).toStdString()}});
  }
  return Json{{"programs", {Json{{"id", "p"}, {"name", "Studie"}, {"sort", 1}}}},
              {"courses", {course("c1", "Wiskunde A", 1)}},
              {"tasks", tasks}};
}

// A page built the way screens are: its widgets made once, filled from the
// store, and filled again in place when the one table it shows changes. Its
// field is for a new course, which the page does not show.
class TaskPage : public QWidget {
 public:
  explicit TaskPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    field_ = new QLineEdit(this);
    AppTheme::styleControl(field_);
    layout->addWidget(field_);
    scroll_ = new QScrollArea(this);
    // Lets the list grow as rows are added; at a fixed size there would be nothing to scroll.
    scroll_->setWidgetResizable(true);
    auto* list = new QWidget;
    rows_ = new QVBoxLayout(list);
    scroll_->setWidget(list);
    layout->addWidget(scroll_, 1);
    // Following tasksChanged alone is what keeps a change of courses from refilling the page.
    StoreScope::follow(this, {&AppStore::tasksChanged}, [this] { fill(); });
    // This first fill counts too, so fills() is 1 before anything has changed.
    fill();
  }

  QLineEdit* field() const { return field_; }
  QScrollArea* scroll() const { return scroll_; }
  QLabel* row(std::size_t i) const { return labels_.at(i); }
  int fills() const { return fills_; }

 private:
  // Matches the number of labels to the number of tasks at the tail, then sets each text. Labels
  // that remain are the same widgets as before, so a refill does not disturb the scroll position
  // or the focus. With no tasks, no labels are left.
  void fill() {
    const StoreList<Task> tasks = StoreScope::read(this).tasks();
    while (labels_.size() < tasks->size()) {
      labels_.push_back(new QLabel(scroll_->widget()));
      rows_->addWidget(labels_.back());
    }
    while (labels_.size() > tasks->size()) {
      // Deleting a label also takes it out of its parent and layout; the pointer must leave
      // labels_ as well, or it would dangle.
      delete labels_.back();
      labels_.pop_back();
    }
    for (std::size_t i = 0; i < tasks->size(); ++i) labels_[i]->setText((*tasks)[i].title);
    ++fills_;
  }

  QLineEdit* field_;
  QScrollArea* scroll_;
  QVBoxLayout* rows_;
  std::vector<QLabel*> labels_;
  int fills_ = 0;
};

// Runs its test once for each screen setup.
class InPlace : public ::testing::TestWithParam<ScreenSetup> {};

// What the user is doing survives every change of the study underneath:
// rows of a table the page does not show, and rows of the one it shows.
TEST_P(InPlace, TypedTextFocusAndScrollStayWhenStudyRowsChangeUnderneath) {
  ScreenHarness screen(GetParam());
  Json tables = studyWithTasks(80);
  screen.study(tables);
  screen.start();
  auto* page = screen.mount(new TaskPage(screen.place()));
  // A QPointer turns null when its widget is destroyed, so a page tree that was rebuilt cannot
  // pass for the old one.
  const QPointer<QWidget> place = screen.place();
  const QPointer<QWidget> frame = screen.root().frame();

  QTest::mouseClick(page->field(), Qt::LeftButton);
  QTest::keyClicks(page->field(), "Wiskunde B");
  // Moves the cursor from 10 to 9, before the B. A field that was refilled or replaced would lose
  // that place.
  QTest::keyClick(page->field(), Qt::Key_Left);
  ASSERT_TRUE(page->field()->hasFocus());
  QWidget* viewport = page->scroll()->viewport();
  const QPointF inside(viewport->width() / 2.0, viewport->height() / 2.0);
  // Six wheel notches of 120 downwards, sent straight to the viewport. How far that scrolls may
  // differ per setup, so the value is read back and compared with itself later.
  QWheelEvent wheel(inside, viewport->mapToGlobal(inside), QPoint(), QPoint(0, -120 * 6), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &wheel);
  const int scrolled = page->scroll()->verticalScrollBar()->value();
  ASSERT_GT(scrolled, 0);

  const auto stayed = [&](const char* after) {
    EXPECT_EQ(screen.place(), place.data()) << after;
    EXPECT_EQ(screen.root().frame(), frame.data()) << after;
    EXPECT_EQ(page->field()->text(), "Wiskunde B") << after;
    EXPECT_EQ(page->field()->cursorPosition(), 9) << after;
    EXPECT_TRUE(page->field()->hasFocus()) << after;
    EXPECT_EQ(QApplication::focusWidget(), page->field()) << after;
    EXPECT_EQ(page->scroll()->verticalScrollBar()->value(), scrolled) << after;
  };

  tables["courses"][0]["name"] = "Wiskunde B";
  tables["courses"].push_back(course("c2", "Frans", 2));
  screen.changeElsewhere(tables);
  // Shows that the change has arrived; otherwise the fill count below could pass merely because
  // nothing had happened yet.
  ASSERT_EQ(screen.store().courses()->size(), 2u);
  EXPECT_EQ(page->fills(), 1) << "a table the page does not show";
  stayed("a course changed");

  tables["tasks"][40]["title"] = "Hoofdstuk 4 samenvatten";
  screen.changeElsewhere(tables);
  EXPECT_EQ(page->row(40)->text(), "Hoofdstuk 4 samenvatten");
  // One changed table gives one refill: the first fill and this one.
  EXPECT_EQ(page->fills(), 2);
  stayed("a task changed");

  // And what was typed goes on where it was.
  QTest::keyClicks(page->field(), "+");
  // The cursor was still at 9, so the plus lands between the space and the B.
  EXPECT_EQ(page->field()->text(), "Wiskunde +B");
}

INSTANTIATE_TEST_SUITE_P(EverySizeAndLook, InPlace, ::testing::ValuesIn(screenSetups()), ScreenSetupName());

// A clock as a focus screen will show one: it reads the time when it paints,
// and once a second (on the injected timers) repaints itself alone. It fills
// its own background, so nothing behind it repaints either.
class TickingClock : public QWidget {
 public:
  explicit TickingClock(QWidget* parent)
      : QWidget(parent), clock_(StoreScope::clock(parent)), timers_(StoreScope::timers(parent)) {
    // Promises Qt that the widget paints all of its pixels, so the page behind is not painted
    // first. The fillRect in paintEvent keeps that promise.
    setAttribute(Qt::WA_OpaquePaintEvent);
    arm();
  }
  // The pending callback holds this, so it must not outlive the widget.
  ~TickingClock() override { timers_.cancel(timer_); }

  QSize sizeHint() const override { return {160, 48}; }
  const QString& shown() const { return shown_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppColors& colors = ThemeX::c(this);
    shown_ = QDateTime::fromMSecsSinceEpoch(clock_.nowMicros() / 1000).toString(QStringLiteral("HH:mm:ss"));
    QPainter painter(this);
    painter.fillRect(rect(), colors.background);
    painter.setPen(colors.text);
    painter.drawText(rect(), Qt::AlignCenter, shown_);
  }

 private:
  // To the next whole second of the clock, so the seconds turn together.
  void arm() {
    // At 250 ms into a second the timer gets 750 ms; exactly on a second it gets 1000, never 0, so
    // it cannot fire again at once. Working from the clock each time keeps small delays from
    // adding up.
    const std::int64_t intoSecond = (clock_.nowMicros() / 1000) % 1000;
    timer_ = timers_.start(std::chrono::milliseconds(1000 - intoSecond), [this] {
      // This timer has fired, so its id is dropped before arm() stores the next one.
      timer_ = 0;
      update();
      arm();
    });
  }

  // Held by reference: the clock and the timers have to outlive the widget.
  Clock& clock_;
  TimerSource& timers_;
  TimerId timer_ = 0;
  QString shown_;
};

TEST(Ticking, AClockRepaintsOnlyItselfEverySecond) {
  ScreenHarness screen;
  screen.study(studyWithTasks(20));
  screen.start();
  auto* page = screen.mount(new TaskPage(screen.place()));
  auto* clock = new TickingClock(page);
  page->layout()->addWidget(clock);
  screen.settle();
  const QString first = clock->shown();
  ASSERT_FALSE(first.isEmpty());

  // Counting begins after the settle, so the first paint of the page is left out.
  PaintCounter paints(&screen.root());
  for (int second = 1; second <= 3; ++second) {
    paints.reset();
    screen.advance(1s);
    // Comparing the whole set proves two things: the clock did paint, and no other widget did.
    EXPECT_EQ(paints.painted(), QSet<const QWidget*>{clock}) << second;
    EXPECT_NE(clock->shown(), first);
  }
  // The loop just asks for a text other than the first; this pins the last one to the harness
  // time.
  EXPECT_EQ(clock->shown(), QDateTime::fromMSecsSinceEpoch(screen.folder.time.nowMicros() / 1000)
                                .toString(QStringLiteral("HH:mm:ss")));
}

class Harness : public ::testing::TestWithParam<ScreenSetup> {};

TEST_P(Harness, ShowsTheRootAtTheSizeLookAndLanguageAsked) {
  const ScreenSetup& setup = GetParam();
  ScreenHarness screen(setup);
  screen.study(studyWithTasks(1));
  screen.start();
  const auto background = [&] {
    // Above the first page's title, where only the page's ground shows.
    const QImage shown = screen.grab();
    // The position is taken from the image's own width, as a grab can have more pixels than the
    // widget has units.
    return shown.pixelColor(shown.width() / 2, 4);
  };
  const auto colorsOf = [](Brightness look) {
    return look == Brightness::Dark ? AppColors::dark().background : AppColors::light().background;
  };

  EXPECT_EQ(screen.root().size(), setup.size);
  EXPECT_EQ(background(), colorsOf(setup.look));
  EXPECT_EQ(screen.root().pageLanguage(), setup.language);
  EXPECT_EQ(currentLocalizations().localeName(), setup.language);
  ASSERT_TRUE(screen.place());
  EXPECT_EQ(screen.place()->objectName(), "shellPlace");

  const Brightness other = setup.look == Brightness::Light ? Brightness::Dark : Brightness::Light;
  screen.setLook(other);
  EXPECT_EQ(background(), colorsOf(other));

  // A language change builds the page tree anew, as the root does.
  const QPointer<PhoneFrame> before = screen.root().frame();
  // German switches to French and the rest to German, so the language really changes in each
  // setup.
  const QString next = setup.language == "de" ? QStringLiteral("fr") : QStringLiteral("de");
  screen.setLanguage(next);
  EXPECT_EQ(screen.root().pageLanguage(), next);
  EXPECT_TRUE(before.isNull());
  EXPECT_EQ(screen.place()->objectName(), "shellPlace");
}

INSTANTIATE_TEST_SUITE_P(EverySetup, Harness,
                         ::testing::ValuesIn(screenSetups({"nl", "en", "fr", "de"})), ScreenSetupName());

}  // namespace
}  // namespace vamsu::app
