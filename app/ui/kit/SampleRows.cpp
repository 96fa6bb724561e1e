/*
 * Builds the cards and rows that show tasks, tests and courses from the kit's labels, dots, rings
 * and pressables. Constructors put the child widgets together once, and what depends on the theme
 * or the layout is read again later, by style functions given to the labels or in themeChanged.
 * Where an item can be done, its title style reads the stored data through the widget, so setDone
 * changes that data, sets the ring and asks for a repaint without building anything anew. The
 * content is wrapped from the inside out: first a minimum height, then the tap area, then the
 * hover highlight or the card.
 */
#include "app/ui/kit/SampleRows.h"

#include <QBoxLayout>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

#include "app/ui/kit/AppIcon.h"
#include "app/ui/kit/Boxes.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/CheckRing.h"
#include "app/ui/kit/Dot.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/kit/Rows.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

const QString kKlaar = QStringLiteral("Klaar");

// A gap that is one size on wide layouts and another on narrow ones.
class Spacer : public KitWidget {
 public:
  Spacer(double wide, double narrow, Qt::Orientation along, QWidget* parent = nullptr)
      : KitWidget(parent), wide_(wide), narrow_(narrow), along_(along) {
    // Sets the first size without waiting for a theme change; called from a constructor, it runs
    // this class's version even if a class is derived from it.
    themeChanged();
  }

 protected:
  void themeChanged() override {
    const int v = static_cast<int>(std::lround(ThemeX::m(this).of(wide_, narrow_)));
    // Fixes the size along the gap's own direction and leaves the other free to the layout.
    if (along_ == Qt::Vertical) setFixedHeight(v);
    else setFixedWidth(v);
    KitWidget::themeChanged();
  }

 private:
  double wide_, narrow_;
  Qt::Orientation along_;
};

// Keeps a widget at least a height that differs between layouts.
class MinHeight : public KitWidget {
 public:
  MinHeight(QWidget* child, double wide, double narrow, double pad, QWidget* parent = nullptr)
      : KitWidget(parent), wide_(wide), narrow_(narrow) {
    auto* layout = vbox(this);
    // The padding counts within the minimum height: with 52 and a pad of 6, at least 40 is left
    // for the child.
    layout->setContentsMargins(0, static_cast<int>(pad), 0, static_cast<int>(pad));
    layout->addWidget(child);
    // The alignment is vertical only, so the child stands at its own height in the middle but
    // still gets the full width.
    layout->setAlignment(child, Qt::AlignVCenter);
    themeChanged();
  }

 protected:
  void themeChanged() override {
    setMinimumHeight(static_cast<int>(ThemeX::m(this).of(wide_, narrow_)));
    KitWidget::themeChanged();
  }

 private:
  double wide_, narrow_;
};

// The leading column of a task row, as wide as the dividers' inset.
class Indent : public KitWidget {
 public:
  explicit Indent(QWidget* parent) : KitWidget(parent) { themeChanged(); }

 protected:
  void themeChanged() override {
    // Uses the same function as dividers inset by taskIndent, 32 on wide layouts and 36 on narrow
    // ones, so those lines start where the row's text does.
    setFixedWidth(static_cast<int>(KitRows::taskIndent(this)));
    KitWidget::themeChanged();
  }
};

KitLabel* rowTitleLabel(const QString& text, QWidget* parent, std::function<TextStyle(const QWidget*)> style = {}) {
  auto* label = new KitLabel(text, style ? style : [](const QWidget* w) { return ThemeX::ty(w).rowTitle(); }, 1,
                             parent);
  label->setObjectName(QStringLiteral("rowTitle"));
  // Replaces the single line given to the constructor with a count that follows the text scale.
  label->setMaxLines([](const QWidget* w) { return titleLines(w); });
  return label;
}

// The line under a row title: a fill-in line when one is given, else the
// meta text (at most 2 lines), after a gap of 2 (wide) or 0 (narrow).
void addUnderTitle(QVBoxLayout* column, QWidget* owner, const QString& meta, const QString& fillIn,
                   bool warning) {
  // With neither text the gap is left out too, so a title alone has no empty space under it.
  if (fillIn.isEmpty() && meta.isEmpty()) return;
  column->addWidget(new Spacer(2, 0, Qt::Vertical, owner));
  if (!fillIn.isEmpty()) {
    // The line is given no action of its own, so it ignores a press and leaves it to the row
    // around it.
    column->addWidget(new FillIn(fillIn, warning, owner));
  } else {
    auto* label = new KitLabel(meta, [](const QWidget* w) { return ThemeX::ty(w).meta(); }, 2, owner);
    label->setObjectName(QStringLiteral("rowMeta"));
    column->addWidget(label);
  }
}

// The time of an appointment where a task row has its ring: right-aligned,
// not scaled with the text, in a box as wide as "00:00", shrunk to fit.
class TimeCell : public KitWidget {
 public:
  TimeCell(QString time, double overflow, QWidget* parent)
      : KitWidget(parent), time_(std::move(time)), overflow_(overflow) {
    // The time is painted here and not held by a label, so assistive tools get its text this way.
    setAccessibleName(time_);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  QString time() const { return time_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const TextStyle s = ThemeX::ty(this).metaStrong().withColor(ThemeX::c(this).text).withScale(1);
    const double right = ThemeX::m(this).of(8, 6);
    const double box = KitText::naturalWidth(QStringLiteral("00:00"), s);
    const double room = width() - right + overflow_;
    // Measured on "00:00" and not on the time itself, so cells of equal width and overflow draw
    // their times at one size whatever the digits. With no overflow, a cell 32 wide and a right
    // inset of 8 leave 24; if "00:00" took 30, the scale would be 0.8.
    const double scale = std::min(1.0, room / box);
    const double natural = KitText::naturalWidth(time_, s);
    QPainter p(this);
    // The origin moves to the right inset at half the height before scaling, so the text shrinks
    // towards that point and its right edge stays in line with other rows.
    p.translate(width() - right, height() / 2.0);
    p.scale(scale, scale);
    const KitText::Block block{{time_}, natural, s.lineHeight()};
    KitText::draw(p, QPointF(-natural, -s.lineHeight() / 2), natural, block, s, Qt::AlignLeft, *s.color);
  }

 private:
  QString time_;
  double overflow_;
};

// Monday comes first, to match QDate, whose dayOfWeek() is 1 on Monday; the lookup takes one off.
const std::array<const char*, 7> kWeekdays = {"ma", "di", "wo", "do", "vr", "za", "zo"};
const std::array<const char*, 12> kMonths = {"jan", "feb", "mrt", "apr", "mei", "jun",
                                             "jul", "aug", "sep", "okt", "nov", "dec"};

// Needs a valid date: an invalid QDate answers month 0, while the table is read from month 1.
QString month(const QDate& d) { return QString::fromLatin1(kMonths[static_cast<std::size_t>(d.month() - 1)]); }

}  // namespace

// Writes a single day with its weekday, as in "wo 5 mrt", and a range without weekdays. Within one
// month the month is written once, "3–5 mrt"; otherwise both are, "30 mrt–2 apr". The year is not
// written but is compared, so the same month in two different years still counts as two months. A
// last day equal to the first gives the single form.
QString dateRange(const QDate& day, const std::optional<QDate>& last) {
  if (last && *last != day) {
    const bool sameMonth = last->year() == day.year() && last->month() == day.month();
    const QString first = sameMonth ? QString::number(day.day()) : QStringLiteral("%1 %2").arg(day.day()).arg(month(day));
    return QStringLiteral("%1–%2 %3").arg(first).arg(last->day()).arg(month(*last));
  }
  return QStringLiteral("%1 %2 %3")
      .arg(QString::fromLatin1(kWeekdays[static_cast<std::size_t>(day.dayOfWeek() - 1)]))
      .arg(day.day())
      .arg(month(day));
}

int titleLinesAt(double textScale) { return KitText::titleLines(textScale); }

int titleLines(const QWidget* context) { return titleLinesAt(ThemeX::textScale(context)); }

FirstCard::FirstCard(Data data, QWidget* parent) : KitWidget(parent), data_(std::move(data)) {
  auto* inner = new KitWidget;
  auto* column = vbox(inner);
  auto* eyebrow = new KitLabel(
      data_.eyebrow, [](const QWidget* w) { return ThemeX::ty(w).eyebrow().withColor(ThemeX::c(w).accent); }, 1,
      inner);
  column->addWidget(eyebrow);
  column->addSpacing(8);

  body_ = new QWidget(inner);
  // The direction given here is only a start; arrange sets it, and the spacing, for the layout in
  // use.
  auto* bodyLayout = new QBoxLayout(QBoxLayout::LeftToRight, body_);
  bodyLayout->setContentsMargins(0, 0, 0, 0);

  auto* main = new QWidget(body_);
  auto* mainRow = hbox(main);
  ring_ = new CheckRing(data_.done, data_.onToggle, kKlaar, main, 0.0);
  mainRow->addWidget(ring_);

  auto* text = new KitWidget;
  auto* textColumn = vbox(text);
  title_ = new KitLabel(
      data_.title,
      [this](const QWidget* w) {
        // Reads data_ at each call and not a copy of the flag, so after setDone a repaint is
        // enough for the colour to follow.
        const TextStyle s = ThemeX::ty(w).firstTitle();
        return data_.done ? s.withColor(ThemeX::c(w).textSoft) : s;
      },
      1, text);
  title_->setObjectName(QStringLiteral("firstTitle"));
  // On a narrow layout the title may take two lines at any text scale; on a wide one the count
  // follows the scale.
  title_->setMaxLines([](const QWidget* w) { return ThemeX::wide(w) ? titleLines(w) : 2; });
  textColumn->addWidget(title_);
  if (!data_.courseName.isEmpty() || !data_.meta.isEmpty()) {
    textColumn->addSpacing(4);
    auto* meta = new QWidget(text);
    auto* metaRow = hbox(meta);
    // The dot belongs to the course name, so a colour without a name draws none.
    if (!data_.courseName.isEmpty() && data_.courseColor) {
      metaRow->addWidget(new Dot(courseColor(*data_.courseColor), 7, meta));
      metaRow->addSpacing(6);
    }
    std::vector<SpanLabel::Span> spans;
    if (!data_.courseName.isEmpty()) spans.push_back({data_.courseName, {}});
    // The separator needs a text on both sides; a course name or a meta text alone stands without
    // it.
    if (!data_.courseName.isEmpty() && !data_.meta.isEmpty()) spans.push_back({QStringLiteral(" · "), {}});
    // Lateness colours this span alone; the course name keeps the colour of the line.
    if (!data_.meta.isEmpty()) spans.push_back({data_.meta, data_.metaLate ? role(&AppColors::bad) : KitColor()});
    metaRow->addWidget(
        new SpanLabel(std::move(spans), [](const QWidget* w) { return ThemeX::ty(w).metaPlain(); }, meta), 1);
    textColumn->addWidget(meta);
  }
  // Takes up spare height, so the title stays at the top, level with the ring.
  textColumn->addStretch(1);
  // The tap area covers the text alone, leaving the ring and the button beside it to their own
  // actions.
  mainRow->addWidget(new Pressable(text, data_.onOpen, main), 1);

  bodyLayout->addWidget(main, 1);
  button_ = new PrimaryButton(data_.buttonLabel, data_.onButton, {.play = true}, body_);
  bodyLayout->addWidget(button_, 0, Qt::AlignVCenter);
  column->addWidget(body_);

  auto* layout = vbox(this);
  layout->addWidget(new Surface(inner, this, {}, true));
  // Must come after ring_ and body_ are made, since it uses both.
  arrange();
}

void FirstCard::setDone(bool done) {
  if (done == data_.done) return;
  data_.done = done;
  ring_->setChecked(done);
  title_->update();
}

void FirstCard::themeChanged() {
  KitWidget::themeChanged();
  arrange();
}

void FirstCard::arrange() {
  // The cast holds because the constructor gives body_ a QBoxLayout; another kind of layout there
  // would break it.
  auto* layout = static_cast<QBoxLayout*>(body_->layout());
  const bool wide = ThemeX::wide(this);
  // The button stands at the end of the row on a wide layout and under the text on a narrow one.
  layout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  layout->setSpacing(wide ? 24 : 16);
  // The ring stands on the title's first line.
  const TextStyle title = ThemeX::ty(this).firstTitle();
  ring_->setLineHeight(title.lineHeight());
}

BusyCourseCard::BusyCourseCard(int color, const QString& eyebrow, const QString& name, std::vector<QWidget*> rows,
                               std::function<void()> onTap, QWidget* parent)
    : KitWidget(parent) {
  auto* inner = new KitWidget;
  auto* column = vbox(inner);
  auto* top = new QWidget(inner);
  auto* topRow = hbox(top, 6);
  topRow->addWidget(new Dot(courseColor(color), 10, top));
  topRow->addWidget(new KitLabel(eyebrow, [](const QWidget* w) { return ThemeX::ty(w).eyebrow(); }, 1, top), 1);
  column->addWidget(top);
  column->addSpacing(4);
  auto* title = new KitLabel(name, [](const QWidget* w) { return ThemeX::ty(w).cardTitle(); }, 2, inner);
  title->setObjectName(QStringLiteral("cardTitle"));
  column->addWidget(title);
  // An empty list leaves out the gap as well, so the card ends at its title.
  if (!rows.empty()) {
    column->addSpacing(12);
    column->addWidget(new KitRows(rows, 0, inner));
  }
  // The action goes to the card, which makes itself pressable only when there is one.
  vbox(this)->addWidget(new Surface(inner, this, std::move(onTap)));
}

TaskCheckRow::TaskCheckRow(Data data, QWidget* parent) : KitWidget(parent), data_(std::move(data)) {
  auto* content = new KitWidget;
  auto* row = hbox(content);

  // The column is added even when it stays empty, so a row with neither time nor ring keeps its
  // title in line with the others.
  auto* lead = new Indent(content);
  auto* leadLayout = hbox(lead);
  if (!data_.time.isEmpty()) {
    // The overflow is what the bleed has beyond 12, held between 0 and 12: a bleed of 20 gives 8,
    // one of 10 gives 0 and one of 30 gives 12.
    time_ = new TimeCell(data_.time, std::clamp(data_.bleed - 12, 0.0, 12.0), lead);
    time_->setObjectName(QStringLiteral("taskTime"));
    leadLayout->addWidget(time_);
  } else if (data_.onToggle || data_.done) {
    // A time takes the ring's place, and a task already done gets a ring even without a toggle
    // action.
    ring_ = new CheckRing(data_.done, data_.onToggle, kKlaar, lead);
    leadLayout->addWidget(ring_, 0, Qt::AlignVCenter);
  }
  row->addWidget(lead);

  auto* text = new KitWidget;
  auto* textRow = hbox(text);
  auto* column = new QWidget(text);
  auto* columnLayout = vbox(column);
  title_ = rowTitleLabel(data_.title, column, [this](const QWidget* w) {
    TextStyle s = ThemeX::ty(w).rowTitle().withWeight(data_.strongTitle ? 600 : 400);
    return data_.done ? s.withColor(ThemeX::c(w).textSoft) : s;
  });
  columnLayout->addWidget(title_);
  if (!data_.courseName.isEmpty()) {
    columnLayout->addSpacing(2);
    auto* course = new QWidget(column);
    auto* courseRow = hbox(course);
    if (data_.courseColor) {
      courseRow->addWidget(new Dot(courseColor(*data_.courseColor), 7, course));
      courseRow->addSpacing(6);
    }
    courseRow->addWidget(
        new KitLabel(data_.courseName, [](const QWidget* w) { return ThemeX::ty(w).metaPlain(); }, 1, course), 1);
    columnLayout->addWidget(course);
  }
  textRow->addWidget(column, 1);
  if (!data_.trailing.isEmpty()) {
    textRow->addSpacing(12);
    const bool late = data_.trailingLate;
    auto* trailing = new KitLabel(
        data_.trailing,
        [late](const QWidget* w) {
          const TextStyle s = ThemeX::ty(w).meta();
          return late ? s.withColor(ThemeX::c(w).bad) : s;
        },
        1, text);
    trailing->setObjectName(QStringLiteral("rowTrailing"));
    textRow->addWidget(trailing);
  }
  // The lead column stays outside this tap area, so a click on the ring does not also open the
  // task.
  row->addWidget(new Pressable(new MinHeight(text, 52, 64, 6), data_.onOpen, content), 1);

  auto* layout = vbox(this);
  // The highlight covers the lead column too and is on even when the row has no open action,
  // unlike rows made with rowTap.
  layout->addWidget(new RowHover(content, true, data_.bleed, this));
}

void TaskCheckRow::setDone(bool done) {
  if (done == data_.done) return;
  data_.done = done;
  // A row with a time, or one built without a toggle action and not done, has no ring; there only
  // the title shows the change.
  if (ring_) ring_->setChecked(done);
  title_->update();
}

TestRow::TestRow(const QString& title, const QString& meta, std::optional<int> days, const QString& fillIn,
                 std::function<void()> onTap, QWidget* parent)
    : KitWidget(parent) {
  auto* content = new KitWidget;
  auto* row = hbox(content);
  auto* column = new QWidget(content);
  auto* columnLayout = vbox(column);
  columnLayout->addWidget(rowTitleLabel(title, column));
  addUnderTitle(columnLayout, column, meta, fillIn, false);
  row->addWidget(column, 1);
  // A fill-in line takes the countdown's place, and a negative count, a day gone by, shows none; 0
  // still counts and reads "vandaag".
  if (fillIn.isEmpty() && days && *days >= 0) {
    row->addSpacing(12);
    row->addWidget(new Countdown(*days, content), 0, Qt::AlignVCenter);
  }
  // The default highlight, `surface`, would not show on a card painted in that same colour, so
  // this row asks for `track`.
  vbox(this)->addWidget(rowTap(new MinHeight(content, 52, 48, 4), std::move(onTap), this, role(&AppColors::track)));
}

CourseRow::CourseRow(Data data, QWidget* parent) : KitWidget(parent) {
  auto* content = new KitWidget;
  auto* row = hbox(content);
  row->addWidget(new Dot(courseColor(data.courseColor), 10, content), 0, Qt::AlignVCenter);
  row->addSpacing(12);
  auto* column = new QWidget(content);
  auto* columnLayout = vbox(column);
  columnLayout->addWidget(rowTitleLabel(data.name, column));
  addUnderTitle(columnLayout, column, data.meta, data.fillIn, data.fillInWarning);
  row->addWidget(column, 1);
  if (!data.value.isEmpty()) {
    row->addSpacing(12);
    // The label keeps the style function after the constructor's `data` is gone, so the colour is
    // captured as a copy.
    const KitColor colour = data.valueColor;
    auto* value = new KitLabel(
        data.value,
        [colour](const QWidget* w) {
          const TextStyle s = ThemeX::ty(w).rowValue();
          return colour ? s.withColor(colour(ThemeX::c(w))) : s;
        },
        1, content);
    value->setObjectName(QStringLiteral("rowValue"));
    row->addWidget(value, 0, Qt::AlignVCenter);
  }
  vbox(this)->addWidget(rowTap(new MinHeight(content, 52, 56, 6), std::move(data.onTap), this));
}

LaterRow::LaterRow(int color, const QString& name, const QString& trailing, std::function<void()> onTap,
                   QWidget* parent)
    : KitWidget(parent) {
  auto* content = new KitWidget;
  auto* row = hbox(content);
  row->addWidget(new Dot(courseColor(color), 10, content));
  row->addSpacing(12);
  row->addWidget(new KitLabel(name,
                              [](const QWidget* w) {
                                return ThemeX::ty(w).body().withColor(ThemeX::c(w).textSecondary);
                              },
                              1, content),
                 1);
  row->addSpacing(12);
  row->addWidget(new KitLabel(trailing, [](const QWidget* w) { return ThemeX::ty(w).metaStrong(); }, 1, content));
  // The same minimum on wide and narrow layouts, so no MinHeight is needed to follow the theme.
  content->setMinimumHeight(44);
  vbox(this)->addWidget(rowTap(content, std::move(onTap), this));
}

FillInRow::FillInRow(const QString& label, std::function<void()> onTap, QWidget* parent) : KitWidget(parent) {
  auto* content = new KitWidget;
  auto* row = hbox(content);
  row->addWidget(new AppIcon(AppIcons::fillIn, 14, content, role(&AppColors::accent)));
  row->addSpacing(6);
  row->addWidget(new KitLabel(label,
                              [](const QWidget* w) { return ThemeX::ty(w).button().withColor(ThemeX::c(w).accent); },
                              1, content),
                 1);
  row->addWidget(new AppIcon(AppIcons::chevron, 13, content, role(&AppColors::textSoft)));
  content->setMinimumHeight(45);
  // Goes straight into a Pressable and not through rowTap, so this row has no hover highlight.
  vbox(this)->addWidget(new Pressable(content, std::move(onTap), this));
}

}  // namespace vamsu::app
