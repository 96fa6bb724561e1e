#include "app/ui/tree/ForestSection.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/tree/TreeOf.h"
#include "app/data/tree/Weide.h"
#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"
#include "app/ui/kit/AppIcon.h"
#include "app/ui/kit/Dot.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/PageFrame.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/nav/Navigation.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/theme/AppType.h"
#include "app/ui/tree/CourseTree.h"
#include "app/ui/tree/LandPainter.h"
#include "app/ui/tree/SkyTime.h"
#include "app/ui/tree/TreeColors.h"
#include "app/ui/tree/TreeMotion.h"
#include "platform/time/Clock.h"

namespace vamsu::app::tree {

namespace {

constexpr int kFadeMs = 180;
constexpr double kOthers = 0.4;
constexpr int kManyTrees = 13;      // from here on no tree animates
constexpr double kRebuildEvery = 5;  // s, while a session runs
constexpr int kPickedHeight = 54;    // the row (44) and its space above (10)
constexpr double kLeastApart = 44;   // between neighbours' feet, where the row has room

// The distances between the feet of neighbouring trees (n - 1 of them) in
// a row `d` wide, for half widths `hw` squeezed by `f` with a gap `g`. Each
// is its pair's reach plus the gap, and at least 44 apart. Where those
// least distances would carry the last trees past the row's end (many
// courses on a narrow row), the row keeps its trees instead: the wider
// pairs close up, all by one share, so the narrow ones keep their 44; with
// not even 44 for each, the trees stand evenly over the row.
std::vector<double> stepsBetween(const std::vector<double>& hw, double f, double g, double d) {
  const std::size_t n = hw.size();
  std::vector<double> base(n > 0 ? n - 1 : 0);
  for (std::size_t k = 1; k < n; ++k) base[k - 1] = 0.72 * (hw[k - 1] + hw[k]) * f + g;
  const auto total = [&base](double share, double least) {
    double sum = 0;
    for (const double b : base) sum += std::max(b * share, least);
    return sum;
  };
  if (base.empty()) return base;
  // The room between the first foot and the last: the row less the outer
  // half widths and the gaps at its two ends.
  const double room = std::max(d - (hw.front() + hw.back()) * f - 2 * g, 0.0);
  std::vector<double> steps(base.size());
  if (total(1, kLeastApart) <= room + 1e-9) {
    for (std::size_t k = 0; k < base.size(); ++k) steps[k] = std::max(base[k], kLeastApart);
    return steps;
  }
  const double least = std::min(kLeastApart, room / double(base.size()));
  // The share at which the distances fill the room exactly: the total
  // grows with it, from all-least at 0 to too wide at 1.
  double low = 0, high = 1;
  for (int i = 0; i < 60; ++i) {
    const double mid = (low + high) / 2;
    (total(mid, least) > room ? high : low) = mid;
  }
  for (std::size_t k = 0; k < base.size(); ++k) steps[k] = std::max(base[k] * low, least);
  return steps;
}

}  // namespace

// ---- Layout ----------------------------------------------------------------

QPoint ForestSpot::treeAt(double height) const {
  const double bottom = base - 0.06 * size;
  return {static_cast<int>(std::lround(x - size / 2)), static_cast<int>(std::lround(height - bottom - std::ceil(size)))};
}

ForestPlan ForestPlan::frame(int n, double width, bool wide) {
  ForestPlan plan;
  plan.a = wide ? 250 : 220;
  plan.B = 1.06 * plan.a;
  plan.d = n >= 1 ? std::min(width, std::max(std::min(width, 340.0), 0.6 * n * plan.B)) : width;
  plan.L = (width - plan.d) / 2;
  return plan;
}

ForestPlan ForestPlan::of(const std::vector<QString>& ids, const std::vector<TreeState>& states, double width,
                          bool wide) {
  const auto n = static_cast<int>(ids.size());
  ForestPlan plan = frame(n, width, wide);
  const double a = plan.a;
  const double B = plan.B;
  if (n == 0) return plan;

  static constexpr int kRows[3] = {2, 1, 0};
  static constexpr double kScale[3] = {0.8, 0.9, 1.0};
  static constexpr double kBase[3] = {0.2, 0.125, 0.05};
  std::vector<int> rows(n);
  std::vector<double> hw(n);
  for (int k = 0; k < n; ++k) {
    rows[k] = kRows[k % 3];
    hw[k] = std::max(CourseTree::halfWidthOf(ids[k], states[k], kScale[rows[k]] * B), 26.0);
  }
  const auto reach = [&](int k) { return 0.72 * (hw[k - 1] + hw[k]); };
  double e = hw[0] + hw[n - 1];
  for (int k = 1; k < n; ++k) e += reach(k);
  const double f = plan.d < e ? plan.d / e : 1;
  const double g = std::max(plan.d - e, 0.0) / (n + 1);
  const std::vector<double> steps = stepsBetween(hw, f, g, plan.d);
  double cursor = plan.L - hw[0] * f;
  for (int k = 0; k < n; ++k) {
    const double step = k == 0 ? 2 * hw[0] * f + g : steps[k - 1];
    double x = cursor + step;
    cursor = x;
    x += (double(TreeShape::hash(ids[k]) & 0xFF) / 255 - 0.5) * 0.3 * g;
    ForestSpot spot;
    spot.index = k;
    spot.row = rows[k];
    spot.x = x;
    spot.size = B * kScale[rows[k]] * f;
    spot.base = kBase[rows[k]] * a + 0.02 * a * std::sin(x / width * std::numbers::pi * 1.6 + 1.9 * rows[k]);
    plan.spots.push_back(spot);
  }
  std::stable_sort(plan.spots.begin(), plan.spots.end(),
                   [](const ForestSpot& x, const ForestSpot& y) { return x.row < y.row; });
  return plan;
}

// ---- Parts -----------------------------------------------------------------

// The landscape behind the trees, and the place the trees stand on.
class ForestSection::Scene : public QWidget {
 public:
  explicit Scene(ForestSection* section) : QWidget(section), section_(section) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppColors& c = ThemeX::c(this);
    const ForestPlan& plan = section_->plan_;
    LandPainter::Params p;
    p.clock = section_->clock_;
    p.sky = skyMomentOf(momentOfMicros(section_->clock().nowMicros()));
    p.left = plan.L;
    p.width = plan.d;
    p.height = plan.a;
    p.dark = ThemeX::brightness(this) == Brightness::Dark;
    p.colourWith(c);
    p.meadow = section_->meadow_.drawn();
    p.weights = section_->weights_;
    p.colours = section_->colours_;
    QPainter canvas(this);
    canvas.setRenderHint(QPainter::Antialiasing);
    // The landscape stands in the page's column; what drifts past its ends
    // (the clouds) is drawn on into the margins, up to the window's edges.
    canvas.translate(section_->columnLeft_, 0);
    LandPainter(std::move(p)).paint(canvas,
                                    QSize(std::max(1, width() - section_->columnLeft_ - section_->columnRight_), height()));
  }

 private:
  ForestSection* section_;
};

// A tap area: a press and a release inside.
class ForestSection::Tap : public QWidget {
 public:
  Tap(QWidget* parent, std::function<void()> onTap) : QWidget(parent), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const bool inside = rect().contains(event->position().toPoint());
    const bool tap = pressed_ && inside && event->button() == Qt::LeftButton;
    pressed_ = false;
    event->accept();
    if (tap) onTap_();
  }

 private:
  std::function<void()> onTap_;
  bool pressed_ = false;
};

struct ForestSection::Tree {
  CourseTree* view = nullptr;
  Tap* tap = nullptr;
  std::unique_ptr<KitAnimation> opacity;
};

// ---- The section -----------------------------------------------------------

ForestSection::ForestSection(std::optional<int> year, bool header, QWidget* parent)
    : KitWidget(parent), year_(year) {
  setObjectName(QStringLiteral("bos"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (header) column->addWidget(new SectionHeader(tr4("Bos", "Woods", "Forêt", "Wald"), {}, nullptr, this));
  scene_ = new Scene(this);
  column->addWidget(scene_);
  beside_ = new Tap(scene_, [this] { pick(std::nullopt); });
  beside_->setObjectName(QStringLiteral("bos-naast"));
  beside_->setCursor(Qt::ArrowCursor);
  beside_->hide();

  // The line about the picked course, which opens its page.
  pickedBox_ = new QWidget(this);
  pickedBox_->setFixedHeight(0);
  auto* boxLayout = new QVBoxLayout(pickedBox_);
  boxLayout->setContentsMargins(0, 10, 0, 0);
  auto* row = new QWidget();
  row->setMinimumHeight(44);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(0);
  pickedDot_ = new QWidget(row);
  pickedDot_->setFixedSize(9, 9);
  pickedDot_->setLayout(new QHBoxLayout());
  pickedDot_->layout()->setContentsMargins(0, 0, 0, 0);
  line->addWidget(pickedDot_);
  line->addSpacing(10);
  pickedName_ = new KitLabel({}, [](const QWidget* w) { return ThemeX::ty(w).rowTitle(); }, 1, row);
  line->addWidget(pickedName_, 1);
  pickedMinutes_ = new KitLabel({}, [](const QWidget* w) {
    TextStyle s = ThemeX::ty(w).meta();
    s.color = ThemeX::c(w).textSecondary;
    return s;
  }, 1, row);
  pickedMinutes_->setObjectName(QStringLiteral("bos-uren"));
  line->addWidget(pickedMinutes_);
  line->addSpacing(14);
  pickedGrade_ = new KitLabel({}, [this](const QWidget* w) {
    TextStyle s = ThemeX::ty(w).rowTitle();
    s.tabular = true;
    const AppColors& c = ThemeX::c(w);
    s.color = c.text;
    if (picked_ && store_) {
      for (const Course& course : courses_) {
        if (course.id != *picked_) continue;
        const CourseResult result = store_->resultOf(course);
        if (!result.passed && !result.sufficient) s.color = c.warn;
      }
    }
    return s;
  }, 1, row);
  pickedGrade_->setObjectName(QStringLiteral("bos-cijfer"));
  line->addWidget(pickedGrade_);
  line->addSpacing(10);
  line->addWidget(new AppIcon(AppIcons::chevron, 10, row, role(&AppColors::textSoft)));
  auto* press = new Pressable(row, [this] {
    if (picked_) openCourse(this, *picked_);
  }, pickedBox_);
  press->setObjectName(QStringLiteral("bos-vak"));
  pickedRow_ = press;
  boxLayout->addWidget(press);
  pickedHeight_ = std::make_unique<KitAnimation>(pickedBox_, kFadeMs, 0.0, [this] {
    pickedBox_->setFixedHeight(static_cast<int>(std::lround(pickedHeight_->value() * kPickedHeight)));
  });
  column->addWidget(pickedBox_);

  StoreScope::follow(this,
                     {&StudyTables::coursesChanged, &StudyTables::studySessionsChanged, &StudyTables::gradeItemsChanged,
                      &StudyTables::programsChanged, &StudyTables::periodsChanged, &FocusControl::focusChanged,
                      &StoreSettings::settingsChanged, &StudyTables::dayChanged},
                     [this] { fill(); });
  store_ = &StoreScope::read<StudyFigures>(this);
  fill();
}

ForestSection::~ForestSection() {
  shown_ = false;
  sync();
}

void ForestSection::useTime(Clock& clock, TimerSource& timers) {
  const bool was = shown_;
  shown_ = false;
  sync();
  clockOverride_ = &clock;
  timersOverride_ = &timers;
  shown_ = was;
  sync();
  fill();
}

Clock& ForestSection::clock() const { return clockOverride_ ? *clockOverride_ : TreeMotion::clockOf(this); }
TimerSource& ForestSection::timers() const {
  if (timersUsed_) return *timersUsed_;
  return timersOverride_ ? *timersOverride_ : TreeMotion::timersOf(this);
}

QWidget* ForestSection::scene() const { return scene_; }

CourseTree* ForestSection::treeOf(const QString& courseId) const {
  auto it = trees_.find(courseId);
  return it == trees_.end() ? nullptr : it->second->view;
}

void ForestSection::fill() {
  // A section taken out of its page on the way out (a new look reaches it
  // then) has nothing to show.
  const StudyTables* tables = StoreScope::find<StudyTables>(this);
  if (!tables) return;
  const StudyFigures& store = *store_;
  const StoreList<Course> all = tables->courses();
  const Moment now = momentOfMicros(clock().nowMicros());
  std::vector<Course> courses;
  for (const Course& c : *all) {
    if (!year_ || store.yearOf(c.year) == *year_) courses.push_back(c);
  }
  std::stable_sort(courses.begin(), courses.end(), [&store](const Course& a, const Course& b) {
    const int pa = a.period.value_or(99), pb = b.period.value_or(99);
    if (pa != pb) return pa < pb;
    return store.compareCourses(a, b) < 0;
  });
  const TreeOf trees(store);
  const WeideOf meadow(store);
  std::vector<TreeState> states;
  states.reserve(courses.size());
  for (const Course& c : courses) {
    const std::optional<CourseGoal> goal = store.course(c.id);
    states.push_back(goal ? trees.treeOf(*goal, trees.liveFor(c.id, now)) : TreeState{});
  }
  courses_ = std::move(courses);
  states_ = std::move(states);
  const Weide weide = meadow.weideAt(now);
  hasSession_ = store.ownSession() || store.mirroredSession();
  empty_ = courses_.empty() && !meadow.hasMeadow();

  Meadow latest;
  latest.droop = weide.droop();
  latest.dry = weide.dry();
  latest.flowers = weide.flowers();
  latest.grass = weide.grass();
  meadow_.read(latest, clock_, ticker_ != 0);

  // Flowers by course: every course of the store, not only those shown.
  std::vector<Course> byId(all->begin(), all->end());
  std::sort(byId.begin(), byId.end(), [](const Course& a, const Course& b) { return a.id < b.id; });
  const auto weightOf = [&weide](const std::optional<QString>& id) {
    for (const auto& [course, w] : weide.weights)
      if (course == id) return w;
    return 0.0;
  };
  const AppColors& c = ThemeX::c(this);
  weights_ = {weightOf(std::nullopt)};
  colours_ = {std::nullopt};
  for (const Course& course : byId) {
    weights_.push_back(weightOf(course.id));
    colours_.push_back(c.course(course.color));
  }

  // One tree view per course, kept across fills so a tree moves from its
  // old state to the new one.
  std::map<QString, std::unique_ptr<Tree>> kept;
  for (std::size_t k = 0; k < courses_.size(); ++k) {
    const Course& course = courses_[k];
    auto it = trees_.find(course.id);
    if (it != trees_.end()) {
      kept.emplace(course.id, std::move(it->second));
      trees_.erase(it);
      continue;
    }
    auto tree = std::make_unique<Tree>();
    CourseTree::Config config;
    config.code = course.id;
    config.state = states_[k];
    config.color = courseColor(course.color);
    config.size = 100;
    config.fit = 0.55;
    tree->view = new CourseTree(config, scene_);
    tree->view->setObjectName(QStringLiteral("bos-") + course.id);
    if (clockOverride_) tree->view->useTime(*clockOverride_, *timersOverride_);
    const QString id = course.id;
    tree->tap = new Tap(scene_, [this, id] { pick(picked_ == id ? std::nullopt : std::optional<QString>(id)); });
    tree->tap->setObjectName(QStringLiteral("bos-tik-") + id);
    CourseTree* view = tree->view;
    tree->opacity = std::make_unique<KitAnimation>(scene_, kFadeMs, 1.0, [view, raw = tree.get()] {
      view->setOpacity(raw->opacity->value());
    });
    kept.emplace(course.id, std::move(tree));
  }
  for (auto& [id, gone] : trees_) {
    delete gone->view;
    delete gone->tap;
  }
  trees_ = std::move(kept);
  // A picked course that is gone shows no line and leaves every tree fully
  // there; the pick itself stays until a tap clears it.
  place();
  fillPicked();
  fade();
  scene_->update();
}

void ForestSection::place() {
  const bool wide = ThemeX::wide(this);
  std::vector<QString> ids;
  ids.reserve(courses_.size());
  for (const Course& c : courses_) ids.push_back(c.id);
  // Laid across the page's side margins, the scene's sky reaches the
  // window's edges while the trees and the meadow keep to the page's column.
  const auto [left, right] = PageFrame::columnIn(this);
  if (auto* box = pickedBox_->layout(); box && box->contentsMargins().left() != left) {
    box->setContentsMargins(left, 10, right, 0);
  }
  const double width = std::max(1, this->width() - left - right);
  // The trees stand once their shapes are built in the background; until
  // then the scene shows its sky and meadow, at its full height.
  const auto missing = std::find_if(ids.begin(), ids.end(), [this](const QString& id) {
    return !TreeShape::ready(id) && !awaited_.contains(id);
  });
  const bool waits = missing != ids.end();
  plan_ = waits ? ForestPlan::frame(static_cast<int>(ids.size()), width, wide) : ForestPlan::of(ids, states_, width, wide);
  columnLeft_ = left;
  columnRight_ = right;
  const double H = plan_.stackHeight(wide);
  scene_->setFixedHeight(empty_ ? 0 : static_cast<int>(std::lround(H)));
  beside_->setGeometry(scene_->rect());
  beside_->setVisible(picked_.has_value());
  beside_->lower();
  if (waits) {
    for (auto& [id, tree] : trees_) {
      tree->view->hide();
      tree->tap->hide();
    }
    if (!awaiting_) {
      awaiting_ = *missing;
      TreeShape::prepare(QStringList(ids.begin(), ids.end()));
      TreeShape::whenReady(*missing, *this, [this, key = *missing] {
        awaiting_.reset();
        awaited_.insert(key);
        place();
        scene_->update();
      });
    }
    return;
  }
  const bool animate = courses_.size() < std::size_t(kManyTrees);
  for (const ForestSpot& spot : plan_.spots) {
    const Course& course = courses_[spot.index];
    Tree& tree = *trees_.at(course.id);
    CourseTree::Config config = tree.view->config();
    config.state = states_[spot.index];
    config.color = courseColor(course.color);
    config.size = spot.size;
    config.reveal = 1;
    config.animate = animate;
    config.wind = false;
    config.dim = false;
    config.ground = false;
    config.fit = 0.55;
    config.haze = spot.haze();
    config.firstMinute.reset();
    tree.view->setConfig(config);
    // The spot is in the column; the scene reaches across the margins.
    tree.view->move(spot.treeAt(H) + QPoint(left, 0));
    tree.view->show();
    tree.view->raise();
  }
  for (const ForestSpot& spot : plan_.spots) {
    const Course& course = courses_[spot.index];
    Tree& tree = *trees_.at(course.id);
    const double hh = std::max(CourseTree::heightOf(course.id, states_[spot.index], spot.size, 0.55), 44.0);
    const double ww = std::max(0.42 * spot.size, 44.0);
    const double bottom = std::max(spot.base - (hh < 45 ? 12 : 0), 0.0);
    tree.tap->setGeometry(QRect(static_cast<int>(std::lround(left + spot.x - ww / 2)),
                                static_cast<int>(std::lround(H - bottom - hh)), static_cast<int>(std::lround(ww)),
                                static_cast<int>(std::lround(hh))));
    KitAccess::mark(tree.tap, KitAccess::Role::Button, course.name);
    tree.tap->show();
    tree.tap->raise();
  }
}

void ForestSection::pick(const std::optional<QString>& id) {
  picked_ = id;
  beside_->setVisible(picked_.has_value());
  fillPicked();
  fade();
}

void ForestSection::fillPicked() {
  const Course* course = nullptr;
  if (picked_) {
    for (const Course& c : courses_)
      if (c.id == *picked_) course = &c;
  }
  if (!course) {
    pickedHeight_->animateTo(0);
    return;
  }
  // The dot in the course colour.
  qDeleteAll(pickedDot_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
  auto* dot = new Dot(courseColor(course->color), 9, pickedDot_);
  pickedDot_->layout()->addWidget(dot);
  pickedName_->setText(course->shortName && !course->shortName->isEmpty() ? *course->shortName : course->name);
  pickedMinutes_->setText(minutesText(*course));
  pickedMinutes_->setVisible(!pickedMinutes_->text().isEmpty());
  const CourseResult result = store_->resultOf(*course);
  pickedGrade_->setText(result.grade ? fmtGrade(*result.grade) : QString());
  pickedGrade_->update();
  pickedGrade_->setVisible(result.grade.has_value());
  KitAccess::mark(pickedRow_, KitAccess::Role::Button, course->name);
  pickedHeight_->animateTo(1);
}

QString ForestSection::minutesText(const Course& course) const {
  const auto minutes = store_->minutesFor(course.id);
  const std::optional<std::int64_t> norm = StudyFigures::normMinutes(course);
  if (norm) {
    const QString done = minutes > 0 ? fmtMinutes(static_cast<int>(minutes)) : tr4("0 u", "0 h", "0 h", "0 Std.");
    return done + tr4(" van ", " of ", " sur ", " von ") + QString::number(*norm / 60) +
           tr4(" u", " h", " h", " Std.");
  }
  return minutes > 0 ? fmtMinutes(static_cast<int>(minutes)) : QString();
}

void ForestSection::fade() {
  const bool shownPick =
      picked_ && std::any_of(courses_.begin(), courses_.end(), [this](const Course& c) { return c.id == *picked_; });
  for (auto& [id, tree] : trees_) {
    const double target = !shownPick || id == *picked_ ? 1.0 : kOthers;
    if (tree->opacity->target() != target) tree->opacity->animateTo(target);
  }
}

void ForestSection::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  place();
}

void ForestSection::themeChanged() {
  KitWidget::themeChanged();
  fill();
}

void ForestSection::showEvent(QShowEvent* event) {
  KitWidget::showEvent(event);
  shown_ = true;
  sync();
}

void ForestSection::hideEvent(QHideEvent* event) {
  KitWidget::hideEvent(event);
  shown_ = false;
  sync();
}

// The one ticker of the forest: clouds, stars and the meadow, and the trees
// of a running session growing while the overview is open. It runs only
// while the section can be seen.
void ForestSection::sync() {
  const bool want = shown_ && TreeMotion::tickersAllowed() && !TreeMotion::animationsOff();
  if (want && !ticker_) {
    timersUsed_ = &timers();
    if (tickerStart_ == 0) {
      tickerStart_ = clock().nowMicros();
      lastRebuild_ = 0;
    }
    ticker_ = FrameTicks::of(*timersUsed_).add([this] { tick(); });
  } else if (!want && ticker_) {
    const int id = ticker_;
    ticker_ = 0;
    FrameTicks::of(*timersUsed_).remove(id);
    timersUsed_ = nullptr;
  }
}

double ForestSection::elapsed() const { return double(clock().nowMicros() - tickerStart_) / 1e6; }

void ForestSection::tick() {
  const double t = elapsed();
  meadow_.tick(t);
  clock_ = t;
  if (hasSession_ && t - lastRebuild_ >= kRebuildEvery) {
    lastRebuild_ = t;
    fill();
  }
  scene_->update();
}

}  // namespace vamsu::app::tree
