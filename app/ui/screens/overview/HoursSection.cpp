/*
 * Shows the focus minutes of the active courses, for this week or for all time, with their total
 * in the header. Store signals lead to fill(), which keeps the rows while the course ids and their
 * order are the same, rebuilds them otherwise, and then writes the header. The ticker leads to
 * tick(), a lighter path for growing trees and a new minute. The choice between week and all time
 * is one flag shared by the whole process, so whoever changes it must have fill() run before the
 * screen shows it. Rows read the store through their parent chain, so they need their parent from
 * construction on.
 */
#include "app/ui/screens/overview/HoursSection.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>
#include <limits>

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
#include "app/ui/course/CourseParts.h"
#include "app/ui/kit/AppIcon.h"
#include "app/ui/kit/Dot.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/KitV1.h"
#include "app/ui/kit/MenuRow.h"
#include "app/ui/kit/PairRow.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/nav/Navigation.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/theme/AppType.h"
#include "app/ui/tree/CourseTree.h"

namespace vamsu::app::overview {
namespace {

// Side of the square lead slot in each row. Tree and dot share the slot, so the names start at the
// same place with trees on or off.
constexpr int kLead = 52;

// Outside the class, so the choice outlives a section that is destroyed and made again; a run
// starts with this week.
bool allTimeFlag = false;

QString weekTitle() { return tr4("Deze week", "This week", "Cette semaine", "Diese Woche"); }
QString allTimeTitle() { return tr4("Altijd", "All time", "Depuis le début", "Insgesamt"); }

QVBoxLayout* column(QWidget* w) {
  auto* c = new QVBoxLayout(w);
  c->setContentsMargins(0, 0, 0, 0);
  c->setSpacing(0);
  return c;
}

QHBoxLayout* row(QWidget* w) {
  auto* r = new QHBoxLayout(w);
  r->setContentsMargins(0, 0, 0, 0);
  r->setSpacing(0);
  return r;
}

// The meta style: soft, with tabular figures.
TextStyle secondary(const QWidget* w) { return ThemeX::ty(w).meta(); }

// The baseline of a one-line label drawn in `style`, from its top.
double baselineOf(const TextStyle& style) {
  // The glyph box is centred in the line height, and the ascent leads down to the baseline. With a
  // line height of 20, ascent 12 and descent 4 that is (20 - 16) / 2 + 12 = 14.
  const QFontMetricsF fm(style.font());
  return (style.lineHeight() - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
}

}  // namespace

// ---- Activity row ------------------------------------------------------------

ActivityRow::ActivityRow(const Course& course, std::int64_t minutes, bool week, QWidget* parent)
    : KitWidget(parent), course_(course) {
  setObjectName(QStringLiteral("bezigheid-rij-") + course.id);
  auto* content = new KitWidget;
  auto* line = row(content);
  line->setContentsMargins(0, 10, 0, 10);
  lead_ = new QWidget(content);
  lead_->setFixedSize(kLead, kLead);
  // Only installs the layout; fillLead() reaches it later through lead_->layout() to put in the
  // tree or the dot.
  row(lead_);
  line->addWidget(lead_, 0, Qt::AlignVCenter);
  line->addSpacing(12);

  auto* text = new QWidget(content);
  auto* texts = column(text);
  // The name (two lines above a text scale of 1.3) and the time beside
  // it; the time goes under the name where the row has no room for both.
  name_ = new KitLabel(course.name, [](const QWidget* w) { return ThemeX::ty(w).rowTitle(); }, 1);
  name_->setObjectName(QStringLiteral("bezigheid-naam"));
  name_->setRowLines();
  // A figure is never cut: under the name it breaks between its words.
  value_ = new KitLabel(QString(), secondary, 2);
  value_->setObjectName(QStringLiteral("bezigheid-uren"));
  texts->addWidget(new PairRow(name_, value_, 8, 2, 0, text));
  // A widget rather than layout spacing, so that set() can hide it together with the bar when the
  // course has no goal.
  barGap_ = new QWidget(text);
  barGap_->setFixedHeight(8);
  texts->addWidget(barGap_);
  bar_ = new PaceBar(0, courseColor(course.color), text);
  bar_->setObjectName(QStringLiteral("bezigheid-balk"));
  texts->addWidget(bar_);
  line->addWidget(text, 1, Qt::AlignVCenter);

  // The id is read from course_ at the moment of the tap, so the row opens the course that set()
  // stored last.
  press_ = new Pressable(content, [this] { openCourse(this, course_.id); }, this);
  press_->setObjectName(QStringLiteral("bezigheid-tik"));
  column(this)->addWidget(press_);
  set(course, minutes, week);
  // set() refills the lead only when the colour differs, and course_ already holds this same
  // course, so the first fill has to be asked for here.
  fillLead();
}

void ActivityRow::set(const Course& course, std::int64_t minutes, bool week) {
  // Must be compared before course_ is overwritten, or a new colour would never be noticed.
  const bool colourChanged = course.color != course_.color;
  course_ = course;
  hours_ = activityHours(minutes, course.weeklyGoal, week);
  name_->setText(course.name);
  value_->setText(hours_.value);
  const bool goal = hours_.goal > 0;
  barGap_->setVisible(goal);
  bar_->setVisible(goal);
  // The bar is touched only when its share or colour differs, so a store signal that leaves this
  // course alone sets nothing on it.
  if (goal && (bar_->fraction() != hours_.share || colourChanged)) {
    bar_->setFraction(hours_.share, courseColor(course.color));
  }
  // Replaces the dot or recolours the tree; the tree's growth is left to growTree().
  if (colourChanged) fillLead();
  announce();
}

// The pressable carries name and time as one label, so a reader hears the row as a single button.
// It runs after set() has stored both values.
void ActivityRow::announce() {
  KitAccess::mark(press_, KitAccess::Role::Button, course_.name + QStringLiteral(", ") + hours_.value);
}

// The course's tree on its ground with trees on, else its dot; each in the
// course colour.
void ActivityRow::fillLead() {
  if (StoreScope::read<StoreSettings>(this).trees()) {
    // Trees may have been switched on since the last call; deleting a null dot does nothing.
    delete dot_;
    dot_ = nullptr;
    tree::CourseTree::Config config;
    // Starting from the present config keeps the tree's growth state, so for an existing tree only
    // the look set below can change.
    if (tree_) config = tree_->config();
    config.code = course_.id;
    config.color = courseColor(course_.color);
    config.size = kLead;
    config.reveal = 1;
    config.animate = true;
    config.wind = false;
    config.dim = false;
    config.ground = true;
    if (tree_) {
      tree_->setConfig(config);
      return;
    }
    // Only a new tree gets here, and it takes its state from the store at once, the running
    // session's time included.
    const FocusControl& focus = StoreScope::read<FocusControl>(this);
    const StudyFigures& figures = StoreScope::read<StudyFigures>(this);
    const TreeOf trees(figures);
    const Duration live = trees.liveFor(course_.id, focus.focusNow());
    live_ = wholeSeconds(live) > 0;
    const std::optional<CourseGoal> goal = figures.course(course_.id);
    // A course the figures no longer know gets a default state instead of a read through an empty
    // optional.
    config.state = goal ? trees.treeOf(*goal, live) : TreeState{};
    tree_ = new tree::CourseTree(config, lead_);
    tree_->setObjectName(QStringLiteral("bezigheid-boom"));
    tree_->setAccessibleName(QString());
    lead_->layout()->addWidget(tree_);
    return;
  }
  // Trees are off: deleting the widget also takes it out of the layout, and the null pointer tells
  // growTree() that there is nothing to grow.
  delete tree_;
  tree_ = nullptr;
  delete dot_;
  dot_ = new Dot(courseColor(course_.color), 12, lead_);
  dot_->setObjectName(QStringLiteral("bezigheid-stip"));
  lead_->layout()->addWidget(dot_);
  lead_->layout()->setAlignment(dot_, Qt::AlignCenter);
}

void ActivityRow::growTree(bool always) {
  const FocusControl& focus = StoreScope::read<FocusControl>(this);
  const StudyFigures& figures = StoreScope::read<StudyFigures>(this);
  // The setting and the lead disagree after trees were switched on or off; fillLead() swaps the
  // widget before anything below relies on tree_.
  if (StoreScope::read<StoreSettings>(this).trees() != (tree_ != nullptr)) fillLead();
  if (!tree_) return;
  const TreeOf trees(figures);
  const Duration live = trees.liveFor(course_.id, focus.focusNow());
  // Remembering the previous value gives a stopped session one more pass, in which the tree
  // settles on its stored state without live time.
  const bool wasLive = live_;
  live_ = wholeSeconds(live) > 0;
  // A tree no session grows keeps its state until its rows change.
  if (!always && !live_ && !wasLive) return;
  const std::optional<CourseGoal> goal = figures.course(course_.id);
  const TreeState state = goal ? trees.treeOf(*goal, live) : TreeState{};
  // Many ticks add too little to alter the state; leaving here spares the tree a needless
  // setConfig().
  if (state == tree_->config().state) return;
  tree::CourseTree::Config config = tree_->config();
  config.state = state;
  tree_->setConfig(config);
}

// ---- The total and the week's change ---------------------------------------------

// The total and, in the week view, the change against last week after it on
// the same baseline, smaller and fainter.
class HoursSection::TotalLine : public KitWidget {
 public:
  explicit TotalLine(QWidget* parent) : KitWidget(parent) {
    total_ = new KitLabel(QString(), secondary, 1, this);
    total_->setObjectName(QStringLiteral("week-totaal"));
    change_ = new KitLabel(QString(), [](const QWidget* w) {
      const TextStyle base = secondary(w);
      TextStyle s = base;
      // The secondary style always has a size; 14 stands in were it ever 0.
      s.size = (base.size > 0 ? base.size : 14) * 0.85;
      QColor soft = ThemeX::c(w).textSoft;
      // Multiplies the theme colour's own alpha rather than replacing it: 1.0 becomes 0.7 and 0.5
      // becomes 0.35.
      soft.setAlphaF(soft.alphaF() * 0.7);
      s.color = soft;
      return s;
    }, 1, this);
    change_->setObjectName(QStringLiteral("week-verschil"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

  KitLabel* total() const { return total_; }

  void set(const QString& total, const std::optional<QString>& change) {
    total_->setText(total);
    // The measuring code asks isHidden(), which reports this explicit choice even before the
    // window is shown; isVisible() would be false until then.
    change_->setVisible(change.has_value());
    // The bare change is kept apart from the label, whose text may or may not start with the
    // separator; beside() and place() build on this copy.
    change_->setProperty("change", change.value_or(QString()));
    if (change) {
      change_->setText(QStringLiteral("  \u00b7  ") + *change);
      // Read out whole: the change and what it is compared with.
      spoken_ = *change + tr4(" tegenover vorige week", " compared with last week", " par rapport à la semaine dernière",
                              " im Vergleich zur letzten Woche");
      change_->setAccessibleName(spoken_);
    }
    place();
  }

  QSize sizeHint() const override {
    const QSize t = total_->sizeHint();
    if (change_->isHidden()) return t;
    // Until the widget has been given a size, width() is only Qt's default, so the height is then
    // worked out for the wanted width.
    return {t.width() + beside(), heightForWidth(testAttribute(Qt::WA_Resized) ? width() : t.width() + beside())};
  }
  bool hasHeightForWidth() const override { return true; }
  // Where the row has no room for both, the change goes under the total.
  int heightForWidth(int width) const override {
    const QSize t = total_->sizeHint();
    if (change_->isHidden()) return t.height();
    // The same test as in place(), and the two must agree or the reserved height won't suit the
    // layout drawn. With a total of 60 and a change of 80, a width of 140 fits both and 139 puts
    // the change below.
    if (t.width() + beside() <= width) {
      // The smaller text is pushed down until the baselines meet, which can make it reach below
      // the total. With baselines at 14 and 12 and a change 17 high it ends at 19, so a total 20
      // high still decides.
      const double lift = baselineOf(total_->style()) - baselineOf(change_->style());
      return std::max(t.height(), static_cast<int>(std::ceil(lift + change_->sizeHint().height())));
    }
    return t.height() + change_->sizeHint().height();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    KitWidget::resizeEvent(event);
    place();
  }
  void themeChanged() override {
    KitWidget::themeChanged();
    place();
  }

 private:
  // The change's width beside the total, with its " · ".
  int beside() const {
    // Always measured with the separator, even while the label shows the change without it;
    // otherwise the line could flip between its two arrangements. Rounded up so that no fraction
    // of a pixel is cut off.
    return static_cast<int>(std::ceil(
        KitText::naturalWidth(QStringLiteral("  \u00b7  ") + change_->property("change").toString(), change_->style())));
  }

  void place() {
    const QSize t = total_->sizeHint();
    const bool under = !change_->isHidden() && t.width() + beside() > width();
    const QString change = change_->property("change").toString();
    change_->setText(under ? change : QStringLiteral("  \u00b7  ") + change);
    change_->setAccessibleName(spoken_);
    // Side by side, the total is centred in the height: 24 high with a total of 20 puts it at 2.
    // Stacked, it starts at the top to leave room below.
    const int top = under ? 0 : std::max(0, (height() - t.height()) / 2);
    total_->setGeometry(0, top, std::min(t.width(), width()), t.height());
    if (!change_->isHidden()) {
      const QSize c = change_->sizeHint();
      if (under) {
        change_->setGeometry(0, t.height(), std::min(c.width(), width()), c.height());
      } else {
        const double lift = baselineOf(total_->style()) - baselineOf(change_->style());
        change_->setGeometry(t.width(), top + static_cast<int>(std::lround(lift)), c.width(), c.height());
      }
    }
    // Text or style may have altered the size hint, so the parent layout is told to ask again.
    updateGeometry();
  }

  KitLabel* total_;
  KitLabel* change_;
  // The change read out whole: with what it is compared with.
  QString spoken_;
};

// ---- The section -------------------------------------------------------------

bool HoursSection::allTime() { return allTimeFlag; }
// Defined here because the header only declares TotalLine, and turning its pointer into a QWidget*
// needs the full class.
QWidget* HoursSection::totalLine() const { return totalLine_; }
// Writes the flag only; a section already on screen shows the new choice at its next fill().
void HoursSection::setAllTime(bool allTime) { allTimeFlag = allTime; }

HoursSection::HoursSection(std::function<void()> onAdd, QWidget* parent)
    : KitWidget(parent), onAdd_(std::move(onAdd)) {
  setObjectName(QStringLiteral("uren"));
  // The title with its chevron, which opens the choice.
  auto* titleBox = new KitWidget;
  auto* titleRow = row(titleBox);
  title_ = new KitLabel(QString(), [](const QWidget* w) { return ThemeX::ty(w).section(); }, 1, titleBox);
  title_->setObjectName(QStringLiteral("uren-titel"));
  titleRow->addWidget(title_, 0, Qt::AlignVCenter);
  titleRow->addSpacing(6);
  titleRow->addWidget(new AppIcon(AppIcons::chevronDown, 12, titleBox, role(&AppColors::textSoft)), 0,
                      Qt::AlignVCenter);
  choice_ = new Pressable(titleBox, [this] { openMenu(); });
  choice_->setObjectName(QStringLiteral("uren-keuze"));
  choice_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

  totalLine_ = new TotalLine(nullptr);
  total_ = totalLine_->total();

  body_ = new QWidget;
  auto* bodyColumn = column(body_);
  auto* list = new QWidget(body_);
  list_ = column(list);
  bodyColumn->addWidget(list);
  empty_ = new QWidget(body_);
  auto* emptyColumn = column(empty_);
  auto* none = new EmptyLine(tr4("Nog geen bezigheden", "No activities yet", "Pas encore d’activités",
                                 "Noch keine Aktivitäten"),
                             empty_);
  none->setObjectName(QStringLiteral("bezigheden-leeg"));
  emptyColumn->addWidget(none);
  emptyColumn->addSpacing(8);
  auto* add = new LinkBtn(tr4("Bezigheid", "Activity", "Activité", "Aktivität"), [this] {
    // The callback may be empty, and calling an empty std::function throws.
    if (onAdd_) onAdd_();
  }, empty_, KitGlyph::plus);
  add->setObjectName(QStringLiteral("bezigheid-link"));
  emptyColumn->addWidget(add, 0, Qt::AlignLeft);
  bodyColumn->addWidget(empty_);

  auto* section = new Section({.titleView = choice_, .trailing = totalLine_}, {body_}, this);
  // A section keeps its children at their own width; the rows take all.
  if (QWidget* inner = body_->parentWidget(); inner && inner->layout()) inner->layout()->setAlignment(body_, {});
  column(this)->addWidget(section);

  // These signals can change rows, minutes or the lead, as settingsChanged does when trees are
  // switched, so each runs the full fill().
  StoreScope::follow(this,
                     {&StudyTables::coursesChanged, &StudyTables::studySessionsChanged, &StoreSettings::settingsChanged,
                      &StudyTables::programsChanged, &FocusControl::focusChanged, &StudyTables::dayChanged},
                     [this] { fill(); });
  // Followed apart from the rest, so a running session does not refill the whole section at each
  // tick.
  StoreScope::follow(this, {&FocusTicker::tickChanged}, [this] { tick(); });
  // Comes last, since it writes to the labels and layouts made above and creates rows that look
  // for the store through this section.
  fill();
}

void HoursSection::fill() {
  const StudyFigures& store = StoreScope::read<StudyFigures>(this);
  const bool all = allTimeFlag;
  const std::vector<Course> courses = store.activeCourses();
  const auto minutes = all ? store.minutesAllTime() : store.minutesThisWeek();
  const auto of = [&minutes](const QString& id) {
    // Minutes are keyed by an optional course id; a course without an entry has no focus time and
    // counts as 0.
    const auto it = minutes.find(std::optional<QString>(id));
    return it == minutes.end() ? std::int64_t{0} : it->second;
  };

  // The sizes are compared first, which keeps rows_[i] in range. Order counts too: going from a, b
  // to b, a rebuilds the rows.
  bool same = courses.size() == rows_.size();
  for (std::size_t i = 0; same && i < courses.size(); ++i) same = rows_[i]->course().id == courses[i].id;
  if (!same) rebuildRows(courses);
  for (std::size_t i = 0; i < courses.size(); ++i) {
    rows_[i]->set(courses[i], of(courses[i].id), !all);
    // A new row's tree was grown from the store as it is now.
    if (same) rows_[i]->growTree(true);
  }
  empty_->setVisible(courses.empty());
  headerMinute_ = -1;
  fillHeader();
}

void HoursSection::fillHeader() {
  const StudyFigures& store = StoreScope::read<StudyFigures>(this);
  const FocusControl& focus = StoreScope::read<FocusControl>(this);
  const bool all = allTimeFlag;
  const QString title = all ? allTimeTitle() : weekTitle();
  title_->setText(title);
  KitAccess::mark(choice_, KitAccess::Role::Button, title);

  const auto minutes = all ? store.minutesAllTime() : store.minutesThisWeek();
  std::int64_t total = 0;
  // Adds up each entry, not just those of the rows below, so time kept under another key counts as
  // well and the total may exceed what the rows show.
  for (const auto& [id, m] : minutes) total += m;
  const Moment now = focus.focusNow();
  // Whole minutes from microseconds: 125,000,000 gives 2. tick() compares with this number.
  headerMinute_ = microsOf(now) / 60'000'000;
  change_.reset();
  // Left empty for all time and for a week below one minute, so no comparison is shown there.
  if (!all && total >= 1) change_ = weekDeltaText(FocusMetrics(store).weekDeltaAt(now));
  totalLine_->setVisible(total >= 1);
  if (total >= 1) {
    // Capped before the cast, since a 64-bit sum beyond the int range would otherwise come out as
    // a different number.
    const int shown = static_cast<int>(std::min<std::int64_t>(total, std::numeric_limits<int>::max()));
    totalLine_->set(fmtMinutes(shown), change_);
  }
}

// The store's second while a session runs: the growing trees move, and the
// week's change is read again once a minute; nothing else is touched.
void HoursSection::tick() {
  for (ActivityRow* r : rows_) r->growTree(false);
  // Tests for a different minute rather than a later one, so a clock that is set back refreshes
  // the header too.
  if (microsOf(StoreScope::read<FocusControl>(this).focusNow()) / 60'000'000 != headerMinute_) fillHeader();
}

void HoursSection::rebuildRows(const std::vector<Course>& courses) {
  // Deleting a widget also removes it from its parent and layout. Both lists are cleared before
  // new pointers go in, so no dangling one stays behind.
  for (QWidget* w : lines_) delete w;
  for (ActivityRow* r : rows_) delete r;
  lines_.clear();
  rows_.clear();
  QWidget* list = list_->parentWidget();
  const bool all = allTimeFlag;
  for (std::size_t i = 0; i < courses.size(); ++i) {
    // A divider goes before each row except the first: three courses get two lines.
    if (i > 0) {
      auto* divider = new RowLine(list);
      lines_.push_back(divider);
      list_->addWidget(divider);
    }
    // The 0 minutes are temporary; fill() calls set() on the new rows straight after this. The
    // parent is passed in because the constructor already reads the store.
    auto* r = new ActivityRow(courses[i], 0, !all, list);
    rows_.push_back(r);
    list_->addWidget(r);
  }
}

void HoursSection::openMenu() {
  // Closing a menu does not delete it, so the one from the previous opening is removed here.
  delete menu_;
  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("uren-menu"));
  AppTheme::styleControl(menu_);
  const bool all = allTimeFlag;
  // Both items compare with the choice as it was on opening, so exactly one of them is checked.
  const auto item = [this, all](const QString& key, const QString& label, bool value) {
    auto* action = new QWidgetAction(menu_);
    action->setText(label);
    action->setCheckable(true);
    action->setChecked(value == all);
    action->setObjectName(key);
    auto* face = new MenuRow(action, label, value == all);
    face->setObjectName(key);
    action->setDefaultWidget(face);
    menu_->addAction(action);
    connect(action, &QAction::triggered, this, [this, value] {
      if (menu_) menu_->close();
      if (value == allTimeFlag) return;
      // Written before fill(), which reads the flag to pick the minutes and the title.
      allTimeFlag = value;
      fill();
    });
    // Keyboard movement through the menu starts from the current choice.
    if (value == all) menu_->setActiveAction(action);
  };
  item(QStringLiteral("uren-week"), weekTitle(), false);
  item(QStringLiteral("uren-altijd"), allTimeTitle(), true);
  // popup() returns at once, so the answer arrives through the triggered signal. The menu opens 4
  // pixels under the title: for a title 20 high, at y = 24.
  menu_->popup(choice_->mapToGlobal(QPoint(0, choice_->height() + 4)));
}

}  // namespace vamsu::app::overview
