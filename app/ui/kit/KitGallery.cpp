/*
 * Builds one scrolling order of sample elements in a `PageFrame`, each kind in several states,
 * from fixed texts and numbers. Most taps end in an empty function. Those on the sample tasks go
 * to `toggle`, which flips the sample's number in `done_` and hands the result back to the row,
 * and the range segments do the same through `range_`. The elements that get such an answer are
 * kept in members, which the constructor sets before a tap can reach them.
 */
#include "app/ui/kit/KitGallery.h"

#include <QVBoxLayout>

#include "app/ui/kit/AppIcon.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/FocusRing.h"
#include "app/ui/kit/PageFrame.h"
#include "app/ui/kit/Rows.h"
#include "app/ui/kit/SampleRows.h"
#include "app/ui/kit/Wrap.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

void nothing() {}

// A large ring whose size follows the layout: 200 wide, 248 narrow.
class BigRing : public KitWidget {
 public:
  // `look` reads `progress_` and `muted_`, so they are set before the ring is made. The 248 only
  // gives the ring a first look: the `themeChanged` at the end replaces it with the size for the
  // current layout, and needs `ring_` to exist by then.
  BigRing(std::optional<double> progress, bool muted, const QString& text)
      : progress_(progress), muted_(muted) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ring_ = new FocusRing(look(248));
    ring_->setChildText(text, [](const QWidget* w) { return ThemeX::ty(w).hero(); });
    layout->addWidget(ring_);
    themeChanged();
  }

 protected:
  // The size is part of the look, so the whole look is built again with the same progress and
  // muting; the ring's text is left as it is.
  void themeChanged() override {
    ring_->setLook(look(ThemeX::m(this).of(200, 248)));
    KitWidget::themeChanged();
  }

 private:
  FocusRingLook look(double size) const { return {.size = size, .progress = progress_, .muted = muted_}; }

  std::optional<double> progress_;
  bool muted_;
  FocusRing* ring_;
};

}  // namespace

KitGallery::KitGallery(QWidget* parent) : KitWidget(parent) {
  setObjectName(QStringLiteral("kitGallery"));
  auto* search = new HeaderCircle(AppIcons::search, QStringLiteral("Zoeken"), nothing);
  frame_ = new PageFrame({.title = QStringLiteral("Bouwstenen"),
                          .subtitle = QStringLiteral("Voorbeeld · verzonnen gegevens"),
                          .action = search},
                         this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame_);
  // Reads `frame_` through `this`, so the frame must be made before the first call. The order of
  // the calls is the order in which the samples are handed to the frame.
  const auto add = [this](QWidget* w) { frame_->addChild(w); };

  // Bezig: a course card with its tests.
  add(new SectionHeader(QStringLiteral("Bezig"), QStringLiteral("Q2")));
  // The numbers 26 and 1 are passed in as they stand, not counted from the dates beside them or
  // from today, so the card is the same on whatever day it is opened. The third test has neither a
  // date nor a number and gets a fill-in text instead.
  add(capped(new BusyCourseCard(
                 0, QStringLiteral("VB1-01 · 5 EC"), QStringLiteral("Voorbeeldvak A"),
                 {new TestRow(QStringLiteral("Toets een"), dateRange(QDate(2026, 12, 7)), 26, {}, nothing),
                  new TestRow(QStringLiteral("Practicum"), dateRange(QDate(2026, 11, 30), QDate(2026, 12, 4)), 1, {},
                              nothing),
                  new TestRow(QStringLiteral("Toets twee"), {}, std::nullopt, QStringLiteral("Datum invullen"),
                              nothing),
                  new FillInRow(QStringLiteral("2 datums invullen"), nothing)},
                 nothing),
             353));
  add(new Gap);

  add(new SectionHeader(QStringLiteral("Nog open")));
  // Three cases of one row: a value with a meta text, a value with a fill-in line, and a warning
  // fill-in line without a value. Fields left out keep their defaults, and those named must stay
  // in the order in which the struct declares them.
  add(capped(new KitRows({new CourseRow({.courseColor = 2,
                                      .name = QStringLiteral("Voorbeeldvak B"),
                                      .meta = QStringLiteral("Herkansing · 25–29 jan"),
                                      .value = QStringLiteral("4,5"),
                                      .valueColor = role(&AppColors::warn),
                                      .onTap = nothing}),
                       new CourseRow({.courseColor = 3,
                                      .name = QStringLiteral("Voorbeeldvak C"),
                                      .fillIn = QStringLiteral("Herkansing · datum invullen"),
                                      .value = QStringLiteral("NV"),
                                      .valueColor = role(&AppColors::warn),
                                      .onTap = nothing}),
                       new CourseRow({.courseColor = 4,
                                      .name = QStringLiteral("Voorbeeldvak D"),
                                      .fillIn = QStringLiteral("Aanmelden tot 11 jan"),
                                      .fillInWarning = true,
                                      .onTap = nothing})},
                      22),
             353));
  add(new Gap);

  add(new SectionHeader(QStringLiteral("Later")));
  add(capped(new KitRows({new LaterRow(7, QStringLiteral("Voorbeeldvak E"), QStringLiteral("Q3"), nothing),
                       new LaterRow(8, QStringLiteral("Voorbeeldvak F"), QStringLiteral("Q4"), nothing)},
                      22),
             353));
  add(new Gap);

  // The card is sample 0 in `done_`. It starts with `done` false to match the empty set; a sample
  // that starts done would have to be put in `done_` too, or its first tap would change nothing.
  first_ = new FirstCard({.title = QStringLiteral("Voorbeeldtaak een"),
                          .eyebrow = QStringLiteral("Eerst"),
                          .done = false,
                          .onToggle = [this] { toggle(0); },
                          .onOpen = nothing,
                          .courseColor = 0,
                          .courseName = QStringLiteral("Voorbeeldvak A"),
                          .meta = QStringLiteral("gisteren"),
                          .metaLate = true,
                          .buttonLabel = QStringLiteral("Focus"),
                          .onButton = nothing});
  add(capped(first_, 600));
  add(new Gap);

  add(new SectionHeader(QStringLiteral("Deze week")));
  // The sample number is one above the index here, since 0 is the card: `tasks_[0]` toggles sample
  // 1 and `tasks_[1]` sample 2.
  tasks_[0] = new TaskCheckRow({.title = QStringLiteral("Voorbeeldtaak twee"),
                                .onToggle = [this] { toggle(1); },
                                .onOpen = nothing,
                                .courseColor = 0,
                                .courseName = QStringLiteral("Voorbeeldvak A"),
                                .trailing = QStringLiteral("vr")});
  tasks_[1] = new TaskCheckRow({.title = QStringLiteral("Voorbeeldtaak drie met een lange titel die niet op één regel past"),
                                .onToggle = [this] { toggle(2); },
                                .onOpen = nothing,
                                .courseColor = 1,
                                .courseName = QStringLiteral("Voorbeeldvak B"),
                                .trailing = QStringLiteral("gisteren"),
                                .trailingLate = true});
  // This one has a time and no `onToggle`, so `toggle` is not called for it; it is kept in
  // `tasks_` so that `taskRow(2)` finds it.
  tasks_[2] = new TaskCheckRow({.title = QStringLiteral("Voorbeeldafspraak"),
                                .onOpen = nothing,
                                .courseColor = 2,
                                .courseName = QStringLiteral("Voorbeeldvak C"),
                                .time = QStringLiteral("13:45")});
  add(capped(new KitRows({tasks_[0], tasks_[1], tasks_[2]}, KitRows::Inset(&KitRows::taskIndent)), 600));
  // `QWIDGETSIZE_MAX` is Qt's own default for a widget's maximum size, so unlike 353 and 600 it
  // sets no narrower bound.
  add(capped(new TextAction(QStringLiteral("2 klaar"), nothing), QWIDGETSIZE_MAX));
  add(new Gap);

  Segments::Options ranges;
  for (const char* r : {"D", "W", "M", "3M", "J"}) ranges.emplace_back(QString::fromLatin1(r), QString::fromLatin1(r));
  // The callback reaches the segments through `this` because `segments_` gets its value only once
  // this constructor call has returned. `range_` starts as "D", one of the options above, so a
  // segment is selected from the start.
  segments_ = new Segments(ranges, range_, [this](const QString& value) {
    range_ = value;
    segments_->setSelected(value);
  });
  add(new SectionHeader(QStringLiteral("Studietijd"), {}, segments_));
  // The last button gets an empty function instead of `nothing`, which shows a button without an
  // action beside two that have one.
  add(new Wrap({new PrimaryButton(QStringLiteral("Start"), nothing, {.play = true, .fullWidth = false}),
                new PrimaryButton(QStringLiteral("Stop"), nothing, {.fullWidth = false, .outlined = true}),
                new PrimaryButton(QStringLiteral("Start"), {}, {.play = true, .fullWidth = false})},
               12, 12));
  add(new Gap);

  // The text and the progress are separate literals that have to be kept in step by hand: 21:00 is
  // 0.42 of the 50:00 in the first ring. The small rings are plain `FocusRing`s, so their sizes do
  // not follow the layout.
  add(new Wrap({new BigRing(std::nullopt, false, QStringLiteral("50:00")),
                new BigRing(0.42, false, QStringLiteral("21:00")), new BigRing(0.7, true, QStringLiteral("3:00")),
                new FocusRing({.size = 24, .progress = 0.3}),
                new FocusRing({.size = 20, .progress = 0.6, .stroke = 2.5}),
                new FocusRing({.size = 16, .progress = 0.8, .stroke = 2.4, .knob = false}),
                new FocusRing({.size = 24})},
               24, 24, true));
  add(new Gap);

  std::vector<QWidget*> icons;
  // Goes through `allIcons`, so an icon added there shows up here without a change. `fillIn` alone
  // is shown at 14 and in the accent colour.
  for (const AppIcons icon : allIcons()) {
    icons.push_back(icon == AppIcons::fillIn ? new AppIcon(icon, 14, nullptr, role(&AppColors::accent))
                                             : new AppIcon(icon, 24));
  }
  add(new Wrap(icons, 16, 16));
}

// `done_` decides, not the row: the first `toggle(2)` inserts 2 and calls
// `tasks_[1]->setDone(true)`, the second removes it and passes false. Above 0 the number less one
// is an index into the three `tasks_`, so it must not go over 3.
void KitGallery::toggle(int sample) {
  if (done_.contains(sample)) done_.remove(sample);
  else done_.insert(sample);
  const bool done = done_.contains(sample);
  if (sample == 0) first_->setDone(done);
  else tasks_[sample - 1]->setDone(done);
}

}  // namespace vamsu::app
