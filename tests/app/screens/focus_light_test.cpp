/*
 * Checks the small signs of a focus session: the glow painter's pixels, the breathing FocusLight,
 * and the glyph that shows the session's clock. The light breathes while it is in view, motion is
 * allowed and the test marker is absent; the tests change these conditions and read breathing and
 * strength back. A helper steps the fake clock from timer to timer, so the wakeups of a visible
 * and a minimised window can be compared.
 */
#include <QAccessible>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/ui/focusparts/FocusDark.h"
#include "app/ui/kit/FocusRing.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/root/VamsuApp.h"
#include "app/ui/screens/focusscreen/FocusLight.h"
#include "app/ui/screens/focusscreen/RunningBlock.h"
#include "platform/motion/ReducedMotion.h"
#include "tests/app/screens/FocusFakes.h"
#include "tests/support/ScreenHarness.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::clickOn;
using testing::RecordingTouch;
using testing::ScreenHarness;

class RunningPieces : public testing::FocusScreenTest {};

// ---- glow, light and glyph ---------------------------------------------------

TEST(Glow, SurroundsTheCircleSeventeenAcrossAndElevenUpAndDown) {
  // The width is 2 × (25 + 17) = 84, so the glow's widest reach just fits around the centre at 42.
  // Upwards it ends at 25 + 11 = 36, which is why 37 above the centre must be empty and 28 must
  // not.
  QImage image(84, 84, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  GlowPainter{QColor(0xD6, 0xC2, 0x9A), 25, 17, 11, 1.0}.paint(p, QPointF(42, 42));
  p.end();
  EXPECT_EQ(qAlpha(image.pixel(42, 42)), 0) << "never over the circle";
  EXPECT_EQ(qAlpha(image.pixel(42, 30)), 0);
  EXPECT_GT(qAlpha(image.pixel(42 - 26, 42)), 150) << "strongest at the edge";
  EXPECT_GT(qAlpha(image.pixel(42 - 36, 42)), 0) << "within 17 across";
  EXPECT_EQ(qAlpha(image.pixel(42, 42 - 25 - 12)), 0) << "nothing beyond 11 up";
  EXPECT_GT(qAlpha(image.pixel(42, 42 - 25 - 3)), 0);
}

TEST_F(RunningPieces, ALightOfFiftyTakesAnEightyFourBoxAndHoldsAtNinetyTwoPercentWithoutMotion) {
  auto* light = new FocusLight(50, screen.place());
  EXPECT_EQ(light->size(), QSize(84, 84));
  EXPECT_TRUE(light->testAttribute(Qt::WA_TransparentForMouseEvents));
  light->show();
  screen.settle();
  EXPECT_FALSE(light->breathing()) << "still under the test marker";
  EXPECT_NEAR(light->painter().strength, 0.40 * 0.92, 1e-12);
  qunsetenv("VAMSU_TEST");
  // The marker is changed without telling the light, so refresh makes it look again.
  light->refresh();
  EXPECT_TRUE(light->breathing());
  screen.advance(1400ms);
  // 1400 ms is a quarter of a 5.6 s breath, half way from 0.84 to 1.00: 0.40 × 0.92 = 0.368. That
  // equals the still strength, so breathing() is what tells the two apart.
  EXPECT_NEAR(light->painter().strength, 0.40 * (0.84 + 0.16 * 0.5), 0.01) << "a quarter breath";
  light->hide();
  EXPECT_FALSE(light->breathing()) << "a light nobody sees does not breathe";
  light->show();
  platform::FixedMotion still(true);
  platform::ReducedMotion::install(&still);
  light->refresh();
  EXPECT_FALSE(light->breathing());
  EXPECT_NEAR(light->painter().strength, 0.40 * 0.92, 1e-12);
  platform::ReducedMotion::install(nullptr);
  qputenv("VAMSU_TEST", "true");
  delete light;
}

TEST_F(RunningPieces, TheGlyphShowsTheRunningClockAndASessionOnADeletedCourseKeepsItsName) {
  auto* glyph = new RunningGlyph([] {}, false, screen.place());
  glyph->show();
  screen.settle();
  EXPECT_EQ(glyph->caption()->text(), QStringLiteral("Focus"));
  EXPECT_TRUE(glyph->ring()->isHidden());
  FocusSession s;
  s.id = QStringLiteral("ph");
  s.device = QStringLiteral("iphone");
  s.mine = false;
  s.start = store().focus().focusNow() - 5min;
  // The id points to a deleted course, so the caption has to come from the name the session itself
  // carries.
  s.courseId = QStringLiteral("weg");
  s.courseName = QStringLiteral("Oude cursus");
  store().devices().setOtherSessions({s});
  screen.settle();
  const auto block = RunningBlock::of(store().focus(), store().choice());
  ASSERT_TRUE(block);
  EXPECT_EQ(block->caption, QStringLiteral("Oude cursus"));
  EXPECT_EQ(glyph->caption()->text(), QStringLiteral("5:00"));
  EXPECT_FALSE(glyph->ring()->isHidden());
  EXPECT_EQ(QAccessible::queryAccessibleInterface(glyph->pressable())->text(QAccessible::Name),
            QStringLiteral("Focus, Oude cursus, 5:00"));
  delete glyph;
}

// The moments at which timers fire over `span`, stepping from one due timer
// to the next: timers due together wake the process once.
int wakeupsOver(ScreenHarness& screen, std::chrono::seconds span) {
  testing::FakeTime& time = screen.folder.time;
  const std::int64_t end = time.nowMicros() + span.count() * 1'000'000;
  int wakeups = 0;
  // Each round jumps exactly to the next due moment: timers at 1.0, 1.0 and 2.0 s make two
  // wakeups. settle runs before the next look, so timers set by that work count too. A timer due
  // right at the end is included.
  for (auto due = time.nextDue(); due && *due <= end; due = time.nextDue()) {
    time.advance(std::chrono::microseconds(*due - time.nowMicros()));
    screen.settle();
    ++wakeups;
  }
  // Covers what is left after the last timer, so the clock moves by the full span.
  time.advance(std::chrono::microseconds(end - time.nowMicros()));
  return wakeups;
}

TEST(RunningLight, AMinimisedWindowWakesOnlyForTheTickOfTheSecond) {
  ScreenHarness screen;  // a phone: its tab bar carries the light
  screen.study(testing::oneActivity());
  screen.start();
  // The light breathes only outside the test marker.
  struct OutsideTheMarker {
    OutsideTheMarker() { qunsetenv("VAMSU_TEST"); }
    // A destructor puts the marker back even when an ASSERT leaves the test early.
    ~OutsideTheMarker() { qputenv("VAMSU_TEST", "true"); }
  } outside;
  screen.store().focus().startFocus();
  screen.settle();
  screen.advance(2s);
  auto* light = screen.root().findChild<FocusLight*>();
  ASSERT_TRUE(light && light->isVisible());
  EXPECT_TRUE(light->breathing());
  // More than 100 in 10 s means over ten wakeups a second; minimised, a ceiling of 10 leaves one
  // for each second's tick.
  EXPECT_GT(wakeupsOver(screen, 10s), 100) << "the light breathes in view";
  screen.root().showMinimized();
  screen.settle();
  EXPECT_FALSE(light->breathing());
  EXPECT_LE(wakeupsOver(screen, 10s), 10);
  screen.root().showNormal();
  screen.settle();
  EXPECT_TRUE(light->breathing()) << "restored, it breathes again";
}

}  // namespace
}  // namespace vamsu::app
