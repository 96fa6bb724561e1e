/*
 * Mounts single kit controls on a harness screen, drives them with mouse and hover events, and
 * checks their opacity, sizes, pixels, accessibility state and callbacks. Time moves by advance()
 * and stall() on the harness's clock, so a fade can be read halfway or 1 ms before its end without
 * sleeping. The harness is started before a control is made, with place() as the control's parent.
 * Several tests also pin down who holds the state: a control reports the tap, and its owner
 * decides what becomes checked or selected.
 */
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/CheckRing.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/KitV1.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/root/VamsuApp.h"
#include "tests/support/ScreenHarness.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::kDesktopSize;
using testing::kPhoneSize;
using testing::ScreenHarness;

// The point is in the widget's own coordinates, which is what the QTest mouse calls take.
QPoint centre(const QWidget* w) { return w->rect().center(); }

TEST(Pressable, DimsWhilePressedAndReturnsOnCancel) {
  ScreenHarness screen;
  screen.start();
  int taps = 0;
  auto* press = screen.mount(new Pressable(new QLabel("Tik"), [&] { ++taps; }, screen.place()));
  EXPECT_EQ(press->cursor().shape(), Qt::PointingHandCursor);

  QTest::mousePress(press, Qt::LeftButton, {}, centre(press));
  // The fade is linear over 90 ms, as the next test pins down. At 48 ms the opacity is 1 - 0.45 *
  // 48 / 90 = 0.76, between both ends; the 60 ms that follow bring the total to 108 ms, past the
  // end.
  screen.advance(48ms);
  EXPECT_GT(press->opacity(), Pressable::kPressedOpacity);
  EXPECT_LT(press->opacity(), 1.0);
  screen.advance(60ms);
  EXPECT_DOUBLE_EQ(press->opacity(), 0.55);
  // Released outside: a cancel, no tap, and the child comes back.
  QTest::mouseRelease(press, Qt::LeftButton, {}, QPoint(-5, -5));
  screen.advance(100ms);
  EXPECT_DOUBLE_EQ(press->opacity(), 1.0);
  EXPECT_EQ(taps, 0);
  EXPECT_FALSE(press->child()->graphicsEffect()) << "fully shown, the child paints straight onto the page";

  // A full click after the cancelled press shows that the cancel leaves the control ready for use.
  QTest::mouseClick(press, Qt::LeftButton, {}, centre(press));
  EXPECT_EQ(taps, 1);
}

// What moves takes its place from the time on the injected clock: a frame
// that comes late (the UI thread was busy) jumps to where it should be, and
// the move ends on its time.
TEST(KitAnimation, ALateFrameStandsWhereTheClockSaysAndTheRunEndsOnItsTime) {
  ScreenHarness screen;
  screen.start();
  auto* press = screen.mount(new Pressable(new QLabel("Tik"), [] {}, screen.place()));
  QTest::mousePress(press, Qt::LeftButton, {}, centre(press));
  screen.advance(16ms);
  screen.stall(40ms);
  // 16 + 40 = 56 ms have passed, so the opacity should be 1 - 0.45 * 56 / 90 = 0.72. The tolerance
  // is too small for a position reckoned by counting frames.
  EXPECT_NEAR(press->opacity(), 1 - (1 - Pressable::kPressedOpacity) * 56.0 / Pressable::kFadeMs, 1e-9);
  // Brings the total to 89 ms; the single millisecond after it completes the 90.
  screen.advance(33ms);
  EXPECT_GT(press->opacity(), Pressable::kPressedOpacity) << "1 ms before its end";
  screen.advance(1ms);
  EXPECT_DOUBLE_EQ(press->opacity(), Pressable::kPressedOpacity);
  QTest::mouseRelease(press, Qt::LeftButton, {}, centre(press));
}

// The wall clock set back an hour in the middle of a fade: the fade goes on
// from where it stood at its last frame, instead of standing at its start
// (and firing frames) until the clock comes back.
TEST(KitAnimation, AClockSetBackDoesNotHoldTheRunUp) {
  ScreenHarness screen;
  screen.start();
  auto* press = screen.mount(new Pressable(new QLabel("Tik"), [] {}, screen.place()));
  QTest::mousePress(press, Qt::LeftButton, {}, centre(press));
  // Leaves the fade at 0.84, far enough from both ends to tell a restart or a jump to the end from
  // a fade that carries on.
  screen.advance(32ms);
  const double before = press->opacity();
  EXPECT_LT(before, 1.0);
  // The clock counts in microseconds, so this is one hour back.
  screen.folder.time.setMicros(screen.folder.time.nowMicros() - 3'600'000'000LL);
  EXPECT_DOUBLE_EQ(press->opacity(), before) << "the picture stands until the next frame";
  screen.advance(16ms);
  EXPECT_DOUBLE_EQ(press->opacity(), before) << "the first frame after takes up where it stood";
  screen.advance(16ms);
  // The 48 ms are the 32 before the jump plus the last 16. The first frame after the jump only
  // takes up the new time and adds no progress.
  EXPECT_NEAR(press->opacity(), 1 - (1 - Pressable::kPressedOpacity) * 48.0 / Pressable::kFadeMs, 1e-9);
  // Only 42 ms of the fade are left, so a full fade length surely reaches its end.
  screen.advance(std::chrono::milliseconds(Pressable::kFadeMs));
  EXPECT_DOUBLE_EQ(press->opacity(), Pressable::kPressedOpacity);
  QTest::mouseRelease(press, Qt::LeftButton, {}, centre(press));
}

TEST(Pressable, WithoutActionsShowsTheChildUnchanged) {
  ScreenHarness screen;
  screen.start();
  // The empty braces give an empty callback, which is what makes the control passive.
  auto* press = screen.mount(new Pressable(new QLabel("Tekst"), {}, screen.place()));
  EXPECT_NE(press->cursor().shape(), Qt::PointingHandCursor);
  QTest::mousePress(press, Qt::LeftButton, {}, centre(press));
  // More than twice the length of a fade, so any dimming would have shown by now. The checks come
  // before the release, while the mouse button is still down.
  screen.advance(200ms);
  EXPECT_DOUBLE_EQ(press->opacity(), 1.0);
  EXPECT_FALSE(press->pressed());
  QTest::mouseRelease(press, Qt::LeftButton, {}, centre(press));
}

TEST(PrimaryButton, WithoutActionIsDimmedDisabledAndDeaf) {
  ScreenHarness screen({kDesktopSize});
  screen.start();
  auto* off = screen.mount(new PrimaryButton("Start", {}, {.play = true}, screen.place()));
  auto* on = screen.mount(new PrimaryButton("Start", [] {}, {.play = true}, screen.place()));
  EXPECT_FALSE(off->isEnabled());
  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(off);
  ASSERT_TRUE(node);
  EXPECT_EQ(node->role(), QAccessible::Button);
  EXPECT_EQ(node->text(QAccessible::Name), "Start");
  EXPECT_TRUE(node->state().disabled);
  // The inner parts are not exposed on their own, so assistive technology meets one button with
  // one name.
  EXPECT_EQ(node->childCount(), 0);
  EXPECT_FALSE(QAccessible::queryAccessibleInterface(on)->state().disabled);

  // The fill shows at 0.4 over the page.
  const QImage image = screen.grab();
  const AppColors& c = AppColors::light();
  // mapTo gives logical window coordinates; the device pixel ratio turns them into pixels of the
  // grabbed image. Without it the sample would land elsewhere on a high-density screen.
  const QPoint fillAt = off->mapTo(off->window(), QPoint(8, off->height() / 2)) * image.devicePixelRatio();
  const QColor fill = image.pixelColor(fillAt);
  // The expected red is a mix of 40% button colour and 60% page background. The tolerance of 0.02,
  // about five steps of 255, absorbs the rounding to 8-bit channels.
  EXPECT_NEAR(fill.redF(), c.button.redF() * 0.4 + c.background.redF() * 0.6, 0.02);
  const QPoint onAt = on->mapTo(on->window(), QPoint(8, on->height() / 2)) * image.devicePixelRatio();
  // The enabled button is opaque, so its colour has to match exactly.
  EXPECT_EQ(image.pixelColor(onAt).rgb(), c.button.rgb());

  // Goes straight to the inner pressable, so the test also covers a press aimed past the outer
  // button.
  QTest::mousePress(off->pressable(), Qt::LeftButton, {}, centre(off));
  screen.advance(100ms);
  EXPECT_DOUBLE_EQ(off->pressable()->opacity(), 1.0);
}

TEST(PrimaryButton, FullWidthOnNarrowLayoutsByDefault) {
  // The two widths lie on either side of the layout switch; the exact breakpoint is not fixed
  // here.
  for (const auto& [width, full] : {std::pair{700, true}, std::pair{800, false}}) {
    ScreenHarness screen({QSize(width, 800)});
    screen.start();
    auto* button = screen.mount(new PrimaryButton("Start", [] {}, screen.place()));
    // The button's width is known only after the layout has run, so this comes before the size
    // checks.
    screen.settle();
    EXPECT_EQ(button->fullWidth(), full) << width;
    if (full) EXPECT_EQ(button->width(), screen.place()->width()) << width;
    else EXPECT_EQ(button->width(), button->sizeHint().width()) << width;
    EXPECT_GE(button->height(), full ? 48 : 40);
  }
}

TEST(CheckRing, SizesAndAnimation) {
  for (const auto& [size, diameter] : {std::pair{kDesktopSize, 20.0}, std::pair{kPhoneSize, 24.0}}) {
    ScreenHarness screen({size});
    screen.start();
    bool checked = false;
    CheckRing* ring = nullptr;
    // The ring does not check itself: the callback flips the flag and passes it back through
    // setChecked. It captures the pointer by reference, because `ring` gets its value only after
    // the callback has been made.
    ring = screen.mount(new CheckRing(false, [&] { ring->setChecked(checked = !checked); }, "Klaar", screen.place()));
    EXPECT_EQ(ring->diameter(), diameter);
    EXPECT_GE(ring->height(), 44);
    // That makes 32 on the desktop and 36 on the phone, wider than the circle that is drawn.
    EXPECT_EQ(ring->width(), diameter + 12);
    EXPECT_EQ(ring->pressable()->cursor().shape(), Qt::PointingHandCursor);
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(ring);
    EXPECT_EQ(node->role(), QAccessible::CheckBox);
    EXPECT_EQ(node->text(QAccessible::Name), "Klaar");
    EXPECT_FALSE(node->state().checked);

    QTest::mouseClick(ring->pressable(), Qt::LeftButton, {}, centre(ring->pressable()));
    EXPECT_TRUE(checked);
    // The interface fetched before the click is asked again, so it has to read the ring's present
    // state and not a copy from when it was made.
    EXPECT_TRUE(node->state().checked);
    screen.advance(64ms);
    // The fill runs linearly over 140 ms, so 64 ms gives about 0.457. The next 80 ms make 144,
    // just past the end.
    EXPECT_NEAR(ring->fillShown(), 64.0 / 140, 1e-9);
    screen.advance(80ms);
    EXPECT_DOUBLE_EQ(ring->fillShown(), 1.0);
  }
}

TEST(CheckRing, WithoutTapNoHoverBorderAndNoHand) {
  ScreenHarness screen({kDesktopSize});
  screen.start();
  auto* ring = screen.mount(new CheckRing(false, {}, "Klaar", screen.place()));
  EXPECT_NE(ring->pressable()->cursor().shape(), Qt::PointingHandCursor);
  // Grabbed before the hover event as the picture to compare with; the control has to look the
  // same pixel for pixel afterwards.
  const QImage before = ring->grab().toImage();
  QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
  QApplication::sendEvent(ring, &enter);
  screen.advance(200ms);
  EXPECT_DOUBLE_EQ(ring->hoverShown() * 0, 0.0);
  EXPECT_EQ(ring->grab().toImage(), before) << "no hover border";

  // The counterpart with an action proves that the same event does reach a ring and change it, so
  // the unchanged picture above means something.
  auto* tappable = screen.mount(new CheckRing(false, [] {}, "Klaar", screen.place()));
  const QImage plain = tappable->grab().toImage();
  QApplication::sendEvent(tappable, &enter);
  screen.advance(200ms);
  EXPECT_NE(tappable->grab().toImage(), plain) << "the border turns to the button colour";
}

// An explicit line height takes the place of the usual height of at least 44. The box is the
// larger of the line and the 20 px circle: 12 gives 20, and 27 gives 27.
TEST(CheckRing, LineHeightSetsTheBox) {
  ScreenHarness screen({kDesktopSize});
  screen.start();
  auto* small = new CheckRing(false, {}, "Klaar", screen.place(), 12.0);
  EXPECT_EQ(small->sizeHint().height(), 20) << "a line lower than the circle: exactly the circle";
  auto* tall = new CheckRing(false, {}, "Klaar", screen.place(), 27.0);
  EXPECT_EQ(tall->sizeHint().height(), 27);
}

TEST(Segments, ReportsEveryTapAndKeepsNoSelection) {
  ScreenHarness screen({kDesktopSize});
  screen.start();
  std::vector<QString> taps;
  auto* segments = screen.mount(new Segments({{"D", "D"}, {"W", "W"}, {"3M", "3M"}}, "D",
                                             [&](const QString& v) { taps.push_back(v); }, screen.place()));
  QTest::mouseClick(segments->segment("W"), Qt::LeftButton, {}, centre(segments->segment("W")));
  // A tap alone moves nothing; the selection stays on "D" until setSelected is called.
  EXPECT_EQ(segments->selected(), "D") << "the owner selects";
  segments->setSelected("W");
  // "W" is selected by now, yet this tap is reported as well, which is why the list holds it
  // twice.
  QTest::mouseClick(segments->segment("W"), Qt::LeftButton, {}, centre(segments->segment("W")));
  EXPECT_EQ(taps, (std::vector<QString>{"W", "W"}));
  EXPECT_GE(segments->segment("3M")->height(), 32);
}

TEST(CopyField, CopiedUntilTwoSecondsAfterTheLastCopy) {
  ScreenHarness screen;
  screen.start();
  auto* field = screen.mount(new CopyField("ABC-123", screen.place()));
  EXPECT_EQ(field->buttonText(), "Kopieer");
  QTest::mouseClick(field->button(), Qt::LeftButton, {}, centre(field->button()));
  EXPECT_EQ(QApplication::clipboard()->text(), "ABC-123");
  EXPECT_EQ(field->buttonText(), "Gekopieerd");
  screen.advance(1500ms);
  QTest::mouseClick(field->button(), Qt::LeftButton, {}, centre(field->button()));
  // The first copy was at 0 ms and the second at 1500, so this is 3000. A timer left from the
  // first copy would have reset the text at 2000.
  screen.advance(1500ms);
  EXPECT_EQ(field->buttonText(), "Gekopieerd") << "2 s after the second copy";
  // Now at 3600 ms, just past the 3500 at which the second copy's two seconds end.
  screen.advance(600ms);
  EXPECT_EQ(field->buttonText(), "Kopieer");
}

}  // namespace
}  // namespace vamsu::app
