/*
 * Holds the small widgets a course page is put together from: a pace bar, a figure row, the grade
 * summary, the next-attempt link with its move-on menu, and the what-if card. The summary and the
 * next-attempt link work out their content once, from a result or the store, when they are made.
 * The what-if card is live: its slider and setValue both lead to fill, which asks the store for
 * the result at the chosen grade and rewrites the labels. Only the move-on menu changes stored
 * data, through StudyEditor.
 */
#include "app/ui/course/CourseParts.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/l10n/Formats.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/KitV1.h"
#include "app/ui/kit/Wrap.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/theme/AppType.h"

namespace vamsu::app {

PaceBar::PaceBar(double fraction, KitColor color, QWidget* parent) : KitWidget(parent) {
  setObjectName(QStringLiteral("bezigheid-tempo"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  setFixedHeight(6);
  // The first call always builds a bar, since bar_ is still null then, whatever the fraction is.
  setFraction(fraction, std::move(color));
}

void PaceBar::setFraction(double fraction, KitColor color) {
  if (fraction == fraction_ && bar_) return;
  fraction_ = fraction;
  // The kit's bar takes its value once; a new value is a new bar.
  delete bar_;
  // Deleting the old bar also took it out of the layout, so the column holds one bar at a time.
  bar_ = new MiniBar(fraction, std::move(color), 6, this);
  layout()->addWidget(bar_);
}

Stat::Stat(const QString& label, const QString& value, QWidget* parent)
    : KitWidget(parent),
      label_(new KitLabel(label, [](const QWidget* w) { return ThemeX::t(w).bodyMedium.withColor(ThemeX::c(w).textSecondary); },
                          1, this)),
      value_(new KitLabel(value, [](const QWidget* w) { return ThemeX::t(w).labelLarge; }, 1, this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 6, 0, 6);
  // The label has all the stretch and the value none, so extra width goes to the label and the
  // value stays at the right edge.
  row->addWidget(label_, 1);
  row->addWidget(value_, 0, Qt::AlignRight);
}

QString Stat::label() const { return label_->text(); }
QString Stat::value() const { return value_->text(); }
void Stat::setValue(const QString& value) { value_->setText(value); }

GradeSummary::GradeSummary(const CourseResult& result, QWidget* parent)
    : KitWidget(parent), figures_(gradeSummaryOf(result)) {
  setObjectName(QStringLiteral("cijfer-samenvatting"));
  std::vector<QWidget*> blocks;
  for (const GradeFigure& f : figures_) {
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // The tone is copied so that the style function, which can run again later, does not hold a
    // reference into the figures.
    const GradeFigure::Tone tone = f.tone;
    column->addWidget(new KitLabel(
        f.value,
        [tone](const QWidget* w) {
          const AppColors& c = ThemeX::c(w);
          const QColor color = tone == GradeFigure::Tone::Warn ? c.warn : tone == GradeFigure::Tone::Button ? c.button : c.text;
          return ThemeX::ty(w).pageTitle().withColor(color);
        },
        1, block));
    column->addWidget(new KitLabel(f.label, [](const QWidget* w) { return ThemeX::t(w).bodySmall; }, 1, block));
    blocks.push_back(block);
  }
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  if (!blocks.empty()) column->addWidget(new Wrap(blocks, 20, 10, false, this));
  // A hidden widget takes no room in its parent's layout, so a result without figures leaves no
  // gap.
  setVisible(!blocks.empty());
}

NextChance::NextChance(const Course& course, std::function<void(int)> openAssessment, QWidget* parent)
    : KitWidget(parent), course_(course) {
  setObjectName(QStringLiteral("volgende-kans"));
  StudyFigures& store = StoreScope::read<StudyFigures>(this);
  // The attempt is fixed here, and both the link text and the callback use it, so the link opens
  // the attempt it names.
  const int attempt = store.nextAttempt(course.id);
  linkText_ = attemptName(attempt);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  link_ = new LinkBtn(
      linkText_,
      [openAssessment, attempt] {
        if (openAssessment) openAssessment(attempt);
      },
      this, KitGlyph::plus);
  row->addWidget(link_);
  if (store.statusOf(course) == CourseStatus::failed) {
    const auto program = store.program();
    // Without a program the course is treated as part of a one-year one. The items are stored
    // before the menu link exists, because its handler reads them on each click.
    items_ = moveOnItems(course, program ? program->years : 1, store.programPeriods());
    row->addSpacing(20);
    auto* more = new LinkBtn(
        QStringLiteral("Doorschuiven \u2192"),
        [this] {
          // exec blocks until the menu closes and returns null when it is dismissed, in which case
          // nothing is changed.
          QMenu menu(this);
          for (const MoveOnItem& item : items_) {
            QAction* action = menu.addAction(item.label);
            // The action carries the item's value, so choose does not depend on the label's
            // wording.
            action->setData(item.value);
          }
          if (QAction* chosen = menu.exec(QCursor::pos())) choose(chosen->data().toString());
        },
        this);
    more->setObjectName(QStringLiteral("doorschuiven"));
    row->addWidget(more);
  }
  row->addStretch(1);
}

QString NextChance::linkText() const { return linkText_; }

// Turns a menu value into one edit. "jaar" moves the course one year on from the copy kept here
// (year 2 becomes 3), "later" clears its period, and other text is read as a period number, so "3"
// sets period 3. Those other values have to be numeric, as toInt gives 0 for text it can't read.
void NextChance::choose(const QString& value) {
  StudyEditor& editor = StoreScope::read<StudyEditor>(this);
  if (value == QLatin1String("jaar")) {
    editor.moveCourseToYear(course_, course_.year + 1);
  } else if (value == QLatin1String("later")) {
    editor.setCoursePeriod(course_, std::nullopt);
  } else {
    editor.setCoursePeriod(course_, value.toInt());
  }
}

WhatIf::WhatIf(const Course& course, double needed, QWidget* parent)
    : KitWidget(parent), course_(course), value_(whatIfStart(needed)) {
  setObjectName(QStringLiteral("wat-als"));
  auto* column = new QVBoxLayout(this);
  // 6 of space below the card.
  column->setContentsMargins(14, 12, 14, 10);
  auto* top = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(new KitLabel(QStringLiteral("Je haalt"),
                               [](const QWidget* w) { return ThemeX::ty(w).meta().withColor(ThemeX::c(w).textSecondary); }, 1,
                               this));
  valueLabel_ = new KitLabel(QString(), [](const QWidget* w) { return ThemeX::t(w).titleLarge.withWeight(700).withTabular(); },
                             1, this);
  left->addWidget(valueLabel_);
  top->addLayout(left);
  top->addSpacing(14);
  auto* right = new QVBoxLayout;
  // The colour is worked out from course_ and value_ each time the style is asked for, so it
  // follows the slider. Both members are set in the initialiser list, before this label is made.
  status_ = new KitLabel(QString(), [this](const QWidget* w) {
    const CourseResult r = StoreScope::read<StudyFigures>(this).whatIf(course_, value_);
    return ThemeX::ty(w).metaStrong().withColor(r.passed ? ThemeX::c(w).good : ThemeX::c(w).warn);
  }, 1, this);
  status_->setAlignment(Qt::AlignRight);
  shown_ = new KitLabel(QString(), [this](const QWidget* w) {
    const CourseResult r = StoreScope::read<StudyFigures>(this).whatIf(course_, value_);
    return ThemeX::ty(w).hero().withColor(r.passed ? ThemeX::c(w).text : ThemeX::c(w).warn);
  }, 1, this);
  shown_->setAlignment(Qt::AlignRight);
  right->addWidget(status_);
  right->addWidget(shown_);
  top->addLayout(right, 1);
  column->addLayout(top);
  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName(QStringLiteral("wat-als-schuif"));
  // The slider counts in tenths because it holds only integers: 10 to 100 stands for grades 1.0 to
  // 10.0.
  slider_->setRange(10, 100);
  // Set before the signal is connected, so the starting position doesn't call setValue; the fill
  // at the end of the constructor writes the first texts.
  slider_->setValue(static_cast<int>(std::lround(value_ * 10)));
  connect(slider_, &QSlider::valueChanged, this, [this](int v) { setValue(v / 10.0); });
  column->addWidget(slider_);
  fill();
}

// Takes a grade from the slider or from a caller and brings both to the same tenth: 7.26 becomes
// 7.3 and the slider goes to 73. Moving the slider calls back into this method with 7.3, which
// equals value_ by then and returns at once. That is why value_ must be assigned before the slider
// is moved.
void WhatIf::setValue(double grade) {
  const double rounded = std::round(grade * 10) / 10;
  if (rounded == value_) return;
  value_ = rounded;
  slider_->setValue(static_cast<int>(std::lround(value_ * 10)));
  fill();
}

QString WhatIf::status() const { return status_->text(); }
QString WhatIf::shown() const { return shown_->text(); }

void WhatIf::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(ThemeX::c(this).track);
  // The card stops 6 short of the widget's bottom, so of the column's bottom margin of 10 only 4
  // lie inside it.
  p.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -6), 14, 14);
}

void WhatIf::fill() {
  const CourseResult r = StoreScope::read<StudyFigures>(this).whatIf(course_, value_);
  valueLabel_->setText(fmtGrade(value_));
  QString status = r.passed ? QStringLiteral("Gehaald") : QStringLiteral("Niet gehaald");
  // The credits are added only to a pass and only when the course has them: with ec 5 the line
  // reads "Gehaald · 5 EC".
  if (r.passed && course_.ec) status += QStringLiteral(" \u00b7 ") + fmtNum(*course_.ec) + QStringLiteral(" EC");
  status_->setText(status);
  // The final grade comes first, then the grade so far; with neither, a dash is shown.
  const auto grade = r.grade ? r.grade : r.soFar;
  shown_->setText(grade ? fmtGrade(*grade) : QStringLiteral("\u2013"));
  update();
}

}  // namespace vamsu::app
