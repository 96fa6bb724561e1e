/*
 * Builds the page of one course: a screen with its title, a back and an edit action, and below it
 * the blocks for the tree and the focus time. The page follows the course list and the settings,
 * and decides in fill() whether to drop its screen, build it anew or only renew the title. The
 * blocks follow the store on their own and refill widgets they made once, so new study time never
 * passes through the page. Since reading the store needs a widget that already stands under the
 * page, the screen is made first and the blocks after it. The free functions at the end register
 * the page and match a typed text to a course.
 */
#include "app/ui/course/CourseDetailScreen.h"

#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

#include "app/core/RunModes.h"
#include "app/data/chart/FigureTexts.h"
#include "app/data/focusmodel/FocusMetrics.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusTicker.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/tree/TreeOf.h"
#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"
#include "app/ui/chart/CourseStudyChart.h"
#include "app/ui/chart/DayStrip.h"
#include "app/ui/course/CourseBlocks.h"
#include "app/ui/course/CourseParts.h"
#include "app/ui/kit/BlockClock.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/KitV1.h"
#include "app/ui/kit/PageFrame.h"
#include "app/ui/nav/Navigation.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/theme/AppType.h"
#include "app/ui/tree/CourseTree.h"

namespace vamsu::app {
namespace {

// The layout installs itself on `w`, which must have none yet; later code reaches it again through
// layout(). Margins and spacing start at zero, so gaps come only from what a caller asks for.
QVBoxLayout* column(QWidget* w, QMargins margins = {}) {
  auto* c = new QVBoxLayout(w);
  c->setContentsMargins(margins);
  c->setSpacing(0);
  return c;
}

// Searches the list by id and returns a copy, which does not depend on the list afterwards. An id
// that is not in the store gives nullopt, and callers must handle that.
std::optional<Course> courseOf(const QWidget* context, const QString& id) {
  const StoreList<Course> courses = StoreScope::read<StudyTables>(context).courses();
  for (const Course& c : *courses) {
    if (c.id == id) return c;
  }
  return std::nullopt;
}

// The course's tree and the sentence about what it reaches next.
class TreeBlock : public KitWidget {
 public:
  TreeBlock(const QString& courseId, QWidget* parent) : KitWidget(parent), courseId_(courseId) {
    auto* c = column(this);
    // config() reads the store with this block as context, so the parent passed in must already
    // reach the store.
    tree_ = new tree::CourseTree(config(), this);
    tree_->setObjectName(QStringLiteral("vak-boom"));
    KitAccess::hide(tree_);
    c->addWidget(tree_, 0, Qt::AlignHCenter);
    next_ = new KitLabel(QString(), [](const QWidget* w) { return ThemeX::ty(w).body().withColor(ThemeX::c(w).textSecondary); },
                         0, this);
    next_->setObjectName(QStringLiteral("boom-volgende"));
    next_->setAlignment(Qt::AlignHCenter);
    // The gap is a widget and not layout spacing, so that fill() can hide it together with the
    // sentence.
    spacer_ = new QWidget(this);
    spacer_->setFixedHeight(10);
    c->addWidget(spacer_);
    c->addWidget(next_);
    // Focus in progress counts towards the tree, so the ticker is followed next to the stored
    // sessions.
    StoreScope::follow(this,
                       {&StudyTables::studySessionsChanged, &StudyTables::coursesChanged, &FocusControl::focusChanged,
                        &FocusTicker::tickChanged},
                       [this] { fill(); });
    fill();
  }

 private:
  tree::CourseTree::Config config() const {
    const StudyFigures& store = StoreScope::read<StudyFigures>(this);
    const FocusControl& focus = StoreScope::read<FocusControl>(this);
    tree::CourseTree::Config c;
    c.code = courseId_;
    const auto course = courseOf(this, courseId_);
    const TreeOf trees(store);
    const auto goal = store.course(courseId_);
    // The state includes the time of the focus now running. Without a course in the figures the
    // tree gets an empty state, and below the colour falls back to number 0.
    c.state = goal ? trees.treeOf(*goal, trees.liveFor(courseId_, focus.focusNow())) : TreeState{};
    c.color = courseColor(course ? course->color : 0);
    c.size = 220;
    c.reveal = 1;
    c.animate = true;
    c.wind = false;
    c.dim = false;
    c.ground = true;
    return c;
  }

  // Sets the tree and its sentence from the same sources, the stored figures plus the running
  // focus, so the two agree.
  void fill() {
    const StudyFigures& store = StoreScope::read<StudyFigures>(this);
    const FocusControl& focus = StoreScope::read<FocusControl>(this);
    tree_->setConfig(config());
    const TreeOf trees(store);
    const auto goal = store.course(courseId_);
    std::optional<QString> line;
    if (goal) {
      const std::int64_t live = wholeSeconds(trees.liveFor(courseId_, focus.focusNow()));
      // Dividing by 60.0 keeps the fraction for the rounding: 89 seconds count as 1 minute, 90
      // seconds (1.5) as 2.
      line = treeNextLine(trees.treeNextOf(*goal, static_cast<std::int64_t>(std::llround(live / 60.0))));
    }
    next_->setText(line.value_or(QString()));
    // No next line means that both the label and its gap give up their room.
    next_->setVisible(line.has_value());
    spacer_->setVisible(line.has_value());
  }

  QString courseId_;
  tree::CourseTree* tree_;
  KitLabel* next_;
  QWidget* spacer_;
};

// The focus time: running block, goal with its pace bar, the chart, the
// figures and the day strip.
class FocusTimeBody : public KitWidget {
 public:
  // Makes all parts once, apart from the day strip; fill() then only changes texts and visibility.
  // The clock, goal and chart sit in slots that carry their margins, so hiding a slot takes its
  // white space away too.
  FocusTimeBody(const QString& courseId, QWidget* parent) : KitWidget(parent), courseId_(courseId) {
    setObjectName(QStringLiteral("bezigheid"));
    auto* c = column(this);
    clockSlot_ = new QWidget(this);
    column(clockSlot_, {0, 4, 0, 10})->addWidget(new BlockClock(clockSlot_));
    c->addWidget(clockSlot_);

    goalSlot_ = new QWidget(this);
    auto* goal = column(goalSlot_, {0, 0, 0, 6});
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    week_ = new KitLabel(QString(), [](const QWidget* w) { return ThemeX::t(w).titleLarge; }, 1, goalSlot_);
    week_->setObjectName(QStringLiteral("bezigheid-week"));
    goalLine_ = new KitLabel(QString(), [](const QWidget* w) { return ThemeX::t(w).bodySmall; }, 1, goalSlot_);
    goalLine_->setObjectName(QStringLiteral("bezigheid-doel"));
    goalLine_->setRowLines();
    row->addWidget(week_, 0, Qt::AlignBottom);
    row->addWidget(goalLine_, 1, Qt::AlignBottom);
    goal->addLayout(row);
    goal->addSpacing(8);
    // The fraction and colour are placeholders; fill() sets the real ones whenever the goal row is
    // shown.
    pace_ = new PaceBar(0, courseColor(0), goalSlot_);
    goal->addWidget(pace_);
    c->addWidget(goalSlot_);

    chartSlot_ = new QWidget(this);
    chart_ = new CourseStudyChart(courseId_, std::nullopt, chartSlot_);
    column(chartSlot_, {0, 8, 0, 8})->addWidget(chart_);
    c->addWidget(chartSlot_);

    thisWeek_ = new Stat(tr4("Deze week", "This week", "Cette semaine", "Diese Woche"), QString(), this);
    total_ = new Stat(tr4("Totaal", "Total", "Total", "Gesamt"), QString(), this);
    longest_ = new Stat(tr4("Langste sessie", "Longest session", "Session la plus longue", "L\u00e4ngste Sitzung"),
                        QString(), this);
    thisWeek_->setObjectName(QStringLiteral("bezigheid-deze-week"));
    total_->setObjectName(QStringLiteral("bezigheid-totaal"));
    longest_->setObjectName(QStringLiteral("bezigheid-langste"));
    c->addWidget(thisWeek_);
    c->addWidget(total_);
    c->addWidget(longest_);
    empty_ = new EmptyLine(tr4("Nog geen focustijd", "No focus time yet", "Pas encore de temps de concentration",
                               "Noch keine Fokuszeit"),
                           this);
    empty_->setObjectName(QStringLiteral("bezigheid-leeg"));
    c->addWidget(empty_);
    // The day is followed as well, because the figure for this week can change at a new day
    // without a new session.
    StoreScope::follow(this,
                       {&StudyTables::studySessionsChanged, &StudyTables::coursesChanged, &FocusControl::focusChanged,
                        &FocusTicker::tickChanged, &StudyTables::dayChanged},
                       [this] { fill(); });
    fill();
  }

  CourseStudyChart* chart() const { return chart_; }

 private:
  void fill() {
    const StudyFigures& store = StoreScope::read<StudyFigures>(this);
    const FocusControl& focus = StoreScope::read<FocusControl>(this);
    const auto course = courseOf(this, courseId_);
    // A course that is gone leaves the last figures standing; the page removes the whole screen on
    // the same change.
    if (!course) return;
    const bool running = focus.focusFor(courseId_);
    const auto weekMap = store.minutesThisWeek();
    // The map is keyed by an optional id, hence the wrapping. A course without an entry has 0
    // minutes this week.
    const auto found = weekMap.find(std::optional<QString>(courseId_));
    const std::int64_t week = found == weekMap.end() ? 0 : found->second;
    const std::int64_t all = store.minutesFor(courseId_);
    // The goal is stored in hours and compared in minutes: 2.5 becomes 150. No goal gives 0, so
    // `goal > 0` below guards both the reading of weeklyGoal and the division.
    const std::int64_t goal = course->weeklyGoal ? std::llround(*course->weeklyGoal * 60) : 0;
    const QString zero = tr4("0 u", "0 h", "0\u00a0h", "0 Std.");
    const auto minutesText = [&zero](std::int64_t m) { return m == 0 ? zero : fmtMinutes(static_cast<int>(m)); };

    clockSlot_->setVisible(running);
    goalSlot_->setVisible(goal > 0);
    if (goal > 0) {
      week_->setText(minutesText(week));
      goalLine_->setText(tr4("van ", "of ", "sur ", "von ") + fmtNum(*course->weeklyGoal) +
                         tr4(" uur deze week", " hours this week", "\u00a0h cette semaine", " Std. diese Woche"));
      // 75 minutes of a goal of 150 gives 0.5. Beyond the goal the fraction passes 1, as 180 of
      // 150 gives 1.2, and it is handed on unclamped.
      pace_->setFraction(static_cast<double>(week) / static_cast<double>(goal), courseColor(course->color));
    }
    chartSlot_->setVisible(all > 0);
    // With a goal, the row above already shows this week's minutes, so this figure would repeat
    // them.
    thisWeek_->setVisible(all > 0 && goal == 0);
    thisWeek_->setValue(minutesText(week));
    total_->setVisible(all > 0);
    total_->setValue(fmtMinutes(static_cast<int>(all)));
    const FocusMetrics metrics(store);
    const auto longest = all > 0 ? metrics.longestFor(courseId_) : std::nullopt;
    longest_->setVisible(longest.has_value());
    if (longest) longest_->setValue(fmtMinutes(static_cast<int>(*longest)));
    // Shown only when there is no recorded time, no running focus and no goal; any of these
    // already gives the body something to show.
    empty_->setVisible(all == 0 && !running && goal == 0);

    const auto shape = metrics.dayShapeAt(courseId_);
    if (shape) {
      const QString label = course->name + QStringLiteral(", ") +
                            tr4("Meeste focus: ", "Most focus: ", "Concentration surtout\u00a0: ", "Meiste Fokuszeit: ") +
                            dayPartWord(shape->part);
      // The strip is made at the first shape and lands at the end of the layout, below the
      // figures. Later shapes reuse it.
      if (!strip_) {
        strip_ = new DayStrip(*shape, courseColor(course->color), label, this);
        layout()->addWidget(strip_);
      } else {
        strip_->setShape(*shape, label);
      }
      strip_->show();
    } else if (strip_) {
      // Hidden and not deleted, so that a later shape finds it again.
      strip_->hide();
    }
  }

  QString courseId_;
  QWidget* clockSlot_;
  QWidget* goalSlot_;
  KitLabel* week_;
  KitLabel* goalLine_;
  PaceBar* pace_;
  QWidget* chartSlot_;
  CourseStudyChart* chart_;
  Stat* thisWeek_;
  Stat* total_;
  Stat* longest_;
  EmptyLine* empty_;
  // Null until the store first yields a day shape.
  DayStrip* strip_ = nullptr;
};

QWidget* focusTimeBlock(const QString& courseId, QWidget* parent) {
  // The section takes its children before it has a parent, and the body's
  // running clock looks for the store when it moves; so the body is made
  // in a holder once the section stands under the page.
  auto* holder = new QWidget;
  // The holder needs its layout now, since the body is added through it below.
  column(holder);
  auto* section =
      new Section({.title = tr4("Focustijd", "Focus time", "Concentration", "Fokuszeit")}, {holder}, parent);
  // A section keeps its children at their own width; the body takes all.
  if (QWidget* inner = holder->parentWidget(); inner && inner->layout()) inner->layout()->setAlignment(holder, {});
  holder->layout()->addWidget(new FocusTimeBody(courseId, holder));
  section->setObjectName(QStringLiteral("studietijd"));
  return section;
}

}  // namespace

CourseDetailScreen::CourseDetailScreen(const QString& courseId, QWidget* parent)
    : KitWidget(parent), courseId_(courseId) {
  setObjectName(QStringLiteral("vak-pagina"));
  column(this);
  // The layout above must exist before the first fill(), because build() adds the screen to it.
  // The settings are followed since they decide whether there is a tree block.
  StoreScope::follow(this, {&StudyTables::coursesChanged, &StoreSettings::settingsChanged}, [this] { fill(); });
  fill();
}

// Has three outcomes: without the course the screen goes, without a screen or after a change of
// the tree setting it is built, and otherwise only the title is renewed, which leaves the blocks
// in place.
void CourseDetailScreen::fill() {
  const StoreSettings& store = StoreScope::read<StoreSettings>(this);
  const auto course = courseOf(this, courseId_);
  if (!course) {
    if (screen_) {
      screen_->hide();
      // Hiding takes the screen away at once, while deletion waits for the event loop. The blocks
      // and the title live inside the screen, so their pointers are cleared with it; a null
      // screen_ also makes fill() build again if the course returns.
      screen_->deleteLater();
      screen_ = nullptr;
      blocks_ = nullptr;
      title_ = nullptr;
    }
    return;
  }
  if (!screen_ || trees_ != store.trees()) build();
  if (title_) title_->setText(course->name);
}

// Replaces the whole screen. The course must exist, as it is read here without a check; fill()
// makes sure of that before calling.
void CourseDetailScreen::build() {
  const StoreSettings& store = StoreScope::read<StoreSettings>(this);
  const auto course = courseOf(this, courseId_);
  // Remembers the setting this screen is built for; fill() compares against it to see whether a
  // rebuild is due.
  trees_ = store.trees();
  if (screen_) {
    screen_->hide();
    screen_->deleteLater();
  }
  auto* edit = new IconBtn(KitGlyph::pencil, [this] { this->edit(); }, tr4("Wijzig", "Edit", "Modifier", "Bearbeiten"),
                           false);
  edit->setObjectName(QStringLiteral("vak-wijzig"));
  std::vector<std::pair<QString, QWidget*>> blocks;
  // Only the ids are set here; the views stay null until the screen exists to hold them.
  if (trees_) blocks.emplace_back(QStringLiteral("boom"), nullptr);
  blocks.emplace_back(QStringLiteral("studietijd"), nullptr);
  screen_ = new Screen({.title = course->name,
                        .actions = {edit},
                        .back = [this] { closePage(this); }},
                       {}, this);
  layout()->addWidget(screen_);
  // The blocks find the store through the page, so they are made under it.
  for (auto& [id, view] : blocks) {
    view = id == QLatin1String("boom") ? static_cast<QWidget*>(new TreeBlock(courseId_, screen_))
                                       : focusTimeBlock(courseId_, screen_);
  }
  // The order names both ids even when the tree block was left out. Editing is off, so the blocks
  // carry no arrows here.
  blocks_ = new CourseBlocks(std::move(blocks), {QStringLiteral("boom"), QStringLiteral("studietijd")}, false, screen_);
  screen_->frame()->addChild(blocks_);
  // The title label is found by its text, taking the first match among all labels under the
  // screen. Without a match it stays null and fill() skips the renewal.
  title_ = nullptr;
  for (KitLabel* label : screen_->findChildren<KitLabel*>()) {
    if (label->text() == course->name) {
      title_ = label;
      break;
    }
  }
  // On a rebuild the page is already visible, and a child made under a visible parent starts out
  // hidden.
  screen_->show();
}

// Looks the course up at the moment of the click, so the sheet opens with its current data. If the
// sheet reports a deletion the page closes itself, and the answer is passed on.
void CourseDetailScreen::edit() {
  const auto course = courseOf(this, courseId_);
  if (!course) return;
  openActivitySheet(this, {course, false}).then(this, [this](const bool& deleted) {
    if (deleted) closePage(this);
    return deleted;
  });
}

// Gives the navigation a maker, so it can open this page without knowing its class.
void installCoursePage() {
  setCoursePageMaker([](const QString& courseId, QWidget* parent) { return new CourseDetailScreen(courseId, parent); });
}

// Looks for an exact short or full name in the whole list before trying beginnings. With
// "Biologie" listed before "Bio", the text "Bio" thus finds the second course. Upper and lower
// case count as different.
std::optional<QString> startCourseOf(const std::vector<Course>& courses, const QString& text) {
  for (const Course& c : courses) {
    if (c.shortName.value_or(c.name) == text || c.name == text) return c.id;
  }
  // Reached only without an exact match. Several courses can begin with the text; the first in
  // list order wins.
  for (const Course& c : courses) {
    if (c.name.startsWith(text) || (c.shortName && c.shortName->startsWith(text))) return c.id;
  }
  return std::nullopt;
}


}  // namespace vamsu::app
