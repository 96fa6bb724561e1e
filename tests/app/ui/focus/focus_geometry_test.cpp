/*
 * Checks the sizes, positions, texts and curves of the focus screen as plain functions, with
 * worked numbers and without mounting a widget. Text widths come from a lookup table, so no result
 * depends on the fonts of the machine. Many layout cases share one window of 390 by 844 and vary
 * its height, so their results can be derived from each other. The locale is global state, which
 * the text fixture sets back to Dutch after each test.
 */
#include <gtest/gtest.h>

#include <map>

#include "app/l10n/AppLocalizations.h"
#include "app/ui/focusparts/FocusGeometry.h"
#include "app/ui/focusparts/FocusTexts.h"

namespace vamsu::app {
namespace {

// A measure that knows the width of each text it is asked about.
TextMeasure table(std::map<QString, double> widths) {
  // The map is captured by value because the returned function outlives the argument. at() throws
  // on an unlisted text, so a test also fails when the code measures a string it was not expected
  // to measure.
  return [widths](const QString& text) { return widths.at(text); };
}

class FocusTextsTest : public ::testing::Test {
 protected:
  void TearDown() override { useAppLocale(QStringLiteral("nl")); }
};

TEST_F(FocusTextsTest, LengthsAndStoppedFiguresInTwoLanguages) {
  useAppLocale(QStringLiteral("nl"));
  // Minutes below 60 give minutes and seconds, from 60 on hours come in front, and a negative
  // length counts as zero.
  for (const auto& [minutes, text] : std::vector<std::pair<int, QString>>{
           {25, "25:00"}, {90, "1:30:00"}, {-5, "0:00"}, {0, "0:00"}, {60, "1:00:00"}, {59, "59:00"}}) {
    EXPECT_EQ(focusLengthDigits(minutes), text) << minutes;
  }
  EXPECT_EQ(focusStoppedDigits(0), QStringLiteral("Niet geteld"));
  EXPECT_EQ(focusStoppedDigits(61), QStringLiteral("1 u 1"));
  EXPECT_EQ(focusCountdownLabel(45), QStringLiteral("Aftellen · 45 min"));
  EXPECT_EQ(focusUntilLabel(), QStringLiteral("Uittikken"));
  useAppLocale(QStringLiteral("en"));
  EXPECT_EQ(focusStoppedDigits(0), QStringLiteral("Not counted"));
  EXPECT_EQ(focusCountdownLabel(45), QStringLiteral("Countdown · 45 min"));
  EXPECT_EQ(focusUntilLabel(), QStringLiteral("Touch out"));
  useAppLocale(QStringLiteral("de"));
  EXPECT_EQ(focusNoCourseLabel(), QStringLiteral("Fokus"));
}

TEST_F(FocusTextsTest, DeviceIcons) {
  EXPECT_EQ(focusDeviceIcon(QStringLiteral("mac")), AppIcons::laptop);
  EXPECT_EQ(focusDeviceIcon(QStringLiteral("web")), AppIcons::laptop);
  EXPECT_EQ(focusDeviceIcon(QStringLiteral("iphone")), AppIcons::phone);
  // A device without a name falls back to the phone icon.
  EXPECT_EQ(focusDeviceIcon(QString()), AppIcons::phone);
}

TEST_F(FocusTextsTest, BigTapLabelTakesItsBestTwoLineBreak) {
  // 80 is the least width: a single word of 40 ends there, and so do two halves of 60.
  EXPECT_EQ(bigTapLabelWidth(QStringLiteral("Stop"), table({{"Stop", 40}})), 80);
  // The wider line decides, with one added: lines of 90 and 100 give 101. Below, the break after
  // the first word leaves 195 as the widest line and the break before the last leaves 190, so 191
  // wins.
  EXPECT_EQ(bigTapLabelWidth(QStringLiteral("aa bb"), table({{"aa bb", 195}, {"aa", 90}, {"bb", 100}})), 101);
  EXPECT_EQ(bigTapLabelWidth(QStringLiteral("aa bb"), table({{"aa bb", 125}, {"aa", 60}, {"bb", 60}})), 80);
  // Three words: the best of both split points.
  EXPECT_EQ(bigTapLabelWidth(QStringLiteral("a b c"),
                             table({{"a b c", 300}, {"a", 100}, {"b c", 195}, {"a b", 190}, {"c", 95}})),
            191);
  // 40.2 counts as 42 here, which with the 65 passed in makes 107, so a fraction of a pixel does
  // not clip the text.
  EXPECT_EQ(pillWidth(table({{"x", 40.2}}), QStringLiteral("x"), 65), 107);
  EXPECT_EQ(focusModeToggleWidth(table({{"x", 40}}), QStringLiteral("x")), 92);
  EXPECT_EQ(focusDropdownWidth(table({{"x", 40}}), QStringLiteral("x")), 106);
}

TEST(FocusCardLayout, RoomyOnATallWindow) {
  const auto l = FocusCardLayout::of({390, 844}, 1, 36, 86);
  EXPECT_EQ(l.compression, 0);
  EXPECT_DOUBLE_EQ(l.cardRect.top(), 97);
  EXPECT_DOUBLE_EQ(l.visualRect.top(), 121);
  // The visual runs from 121 to 374 and the clock starts 10 below it at 384. The button takes 558
  // to 678, and the card ends 26 further down at 704.
  EXPECT_DOUBLE_EQ(l.visualRect.height(), 253);
  EXPECT_DOUBLE_EQ(l.visualRect.left(), 40);
  EXPECT_DOUBLE_EQ(l.visualRect.right(), 350);
  EXPECT_DOUBLE_EQ(l.clockTop, 384);
  EXPECT_DOUBLE_EQ(l.subTop, 448);
  EXPECT_DOUBLE_EQ(l.pillsTop, 486);
  EXPECT_DOUBLE_EQ(l.buttonTop, 558);
  EXPECT_DOUBLE_EQ(l.buttonSize, 120);
  EXPECT_DOUBLE_EQ(l.cardRect.bottom(), 704);
  EXPECT_FALSE(l.scrolls);
  EXPECT_EQ(l.size, QSizeF(390, 844));
}

TEST(FocusCardLayout, ShorterWindowsCompressUntilTheVisualKeeps170ThenScroll) {
  struct Case {
    double height, t, visual, button;
  };
  // The visual gives way first: at 760 the lost 84 would leave 253 - 84 = 169, so one of the 108
  // units of compression restores 170. At 700 it takes 61 units. At 620 all 108 are used and the
  // visual shrinks to 253 - 224 + 108 = 137. The button loses up to 24 on the way, from 120 to 96.
  for (const Case& c : {Case{760, 1.0 / 108, 170, 120 - 24.0 / 108}, Case{700, 61.0 / 108, 170, 120 - 24 * 61.0 / 108},
                        Case{620, 1, 137, 96}, Case{560, 1, 100, 96}}) {
    const auto l = FocusCardLayout::of({390, c.height}, 1, 36, 86);
    EXPECT_NEAR(l.compression, c.t, 1e-12) << c.height;
    EXPECT_NEAR(l.visualRect.height(), c.visual, 1e-9) << c.height;
    EXPECT_NEAR(l.buttonSize, c.button, 1e-9) << c.height;
  }
  EXPECT_NEAR(FocusCardLayout::of({390, 700}, 1, 36, 86).buttonSize, 106.4, 0.05);
  const auto low = FocusCardLayout::of({390, 560}, 1, 36, 86);
  EXPECT_TRUE(low.scrolls);
  // Fully compressed, 560 would leave the visual 253 - 284 + 108 = 77. It is held at 100, so the
  // content is 23 higher than the window: 583.
  EXPECT_DOUBLE_EQ(low.size.height(), 583);
}

TEST(FocusCardLayout, TheClockRowStopsGrowingAt120PercentText) {
  const auto l = FocusCardLayout::of({390, 1400}, 1.5, 36, 86);
  // 72 is 60 times 1.2, although the text scale is 1.5. The window is 1400 high, so lack of room
  // is not what stops the row.
  EXPECT_DOUBLE_EQ(l.clockHeight, 72);
  EXPECT_DOUBLE_EQ(l.subHeight, 30);
  EXPECT_DOUBLE_EQ(l.pillsHeight, 46);
  EXPECT_DOUBLE_EQ(l.titleHeight, 61.5);
}

TEST(FocusSlotGeometry, RingsTreesAndGround) {
  // The ring is 0.82 of the shorter side: 253 gives 207.46. For 400 that would be 328, which the
  // cap brings down to 220.
  EXPECT_NEAR(FocusSlotGeometry::ringDiameter({310, 253}), 207.46, 1e-9);
  EXPECT_DOUBLE_EQ(FocusSlotGeometry::ringDiameter({600, 400}), 220);
  // A wide, low area: the box follows the height; a narrow one the width.
  const QRectF low = FocusSlotGeometry::treeBox({400, 102});
  EXPECT_DOUBLE_EQ(low.width(), 100);
  // The tree's foot, 94% down its box, stands 8 above the bottom of the area: 102 - 8 = 94. The
  // ground bar below is centred at that same distance, 100 in an area of 108, so tree and ground
  // meet.
  EXPECT_DOUBLE_EQ(low.top() + 0.94 * low.height(), 94);
  EXPECT_DOUBLE_EQ(low.left(), 150);
  EXPECT_DOUBLE_EQ(FocusSlotGeometry::treeBox({100, 400}).width(), 100);
  const QRectF ground = FocusSlotGeometry::groundBar({100, 108});
  EXPECT_DOUBLE_EQ(ground.left(), 18);
  EXPECT_DOUBLE_EQ(ground.right(), 82);
  EXPECT_DOUBLE_EQ(ground.center().y(), 100);
}

TEST(FocusPicker, RowsWheelAndPillsFollowTheCard) {
  FocusCardLayout l;
  // The layout is filled in by hand to fix the distance from card top to button at 461 and later
  // 305. The wheel shows five rows: 60 each make 300, and with less room 54 each make 270.
  l.cardRect = QRectF(20, 97, 350, 600);
  l.buttonTop = 97 + 461;
  l.buttonSize = 120;
  auto g = FocusPickerGeometry::of(l, 1);
  EXPECT_EQ(g.rowHeight, 60);
  EXPECT_DOUBLE_EQ(g.wheel.height(), 300);
  EXPECT_NEAR(g.wheel.top(), 66.67, 0.01);
  EXPECT_EQ(g.cancel.size(), QSizeF(150, 48));
  EXPECT_DOUBLE_EQ(g.done.left() - g.cancel.right(), 12);
  // The pair is centred in the card's own coordinates: in a 350 wide card the left margin equals
  // the right one, and the card's offset of 20 plays no part.
  EXPECT_DOUBLE_EQ(g.cancel.left() + g.done.right(), 350);
  l.buttonTop = 97 + 305;
  g = FocusPickerGeometry::of(l, 1);
  EXPECT_EQ(g.rowHeight, 54);
  EXPECT_DOUBLE_EQ(g.wheel.height(), 270);
  EXPECT_NEAR(g.wheel.top(), 8.35, 1e-9);
}

TEST(FocusPillsRow, CentresOrGrowsUpwardsNeverAboveTheArea) {
  // A lower row is centred: 486 + (38 - 36) / 2 = 487. A higher one keeps its bottom edge: 40 + 38
  // - 60 = 18. In the last case that would be -32, so it stops at 0.
  EXPECT_DOUBLE_EQ(focusPillsRowY(486, 38, 36), 487);
  EXPECT_DOUBLE_EQ(focusPillsRowY(40, 38, 60), 18);
  EXPECT_DOUBLE_EQ(focusPillsRowY(10, 38, 80), 0);
}

TEST(FocusFrame, VisualSideFollowsTheFreeHeight) {
  // The height sets the side until a bound is met: 500 high stops at 140, 1400 high at 420. The
  // 300 wide window is held by its width instead, 300 - 32 = 268.
  for (const auto& [size, inset, side] : std::vector<std::tuple<QSizeF, double, double>>{
           {{390, 760}, 86, 289.82}, {{390, 620}, 86, 154.66}, {{390, 500}, 86, 140}, {{1200, 800}, 0, 344},
           {{1200, 1400}, 0, 420}, {{300, 1400}, 0, 268}}) {
    EXPECT_NEAR(focusFrameSide(size, inset, 1), side, 1e-9) << size.width() << "x" << size.height();
  }
}

TEST(FocusRoundButton, InnerColumnOfTheDisc) {
  const auto big = FocusRoundGeometry::of(120);
  // The inner column and the two sides fill the disc: 85.7 + 2 x 17.15 = 120. The vertical margin
  // is a tenth of the size.
  EXPECT_NEAR(big.inner, 85.7, 0.05);
  EXPECT_NEAR(big.side, 17.1, 0.05);
  EXPECT_DOUBLE_EQ(big.vertical, 12);
  const auto small = FocusRoundGeometry::of(96);
  EXPECT_NEAR(small.inner, 68.6, 0.05);
  EXPECT_NEAR(small.side, 13.7, 0.05);
  EXPECT_NEAR(small.vertical, 9.6, 1e-12);
}

TEST(TimingCurve, EaseInOutAndEaseOutCubic) {
  const auto inOut = TimingCurve::easeInOut();
  EXPECT_DOUBLE_EQ(inOut.at(0), 0);
  EXPECT_DOUBLE_EQ(inOut.at(1), 1);
  EXPECT_NEAR(inOut.at(0.5), 0.5, 1e-9);
  // Symmetric, and slower at the ends than Qt's polynomial InOutCubic (0.0625 at 0.25).
  EXPECT_NEAR(inOut.at(0.25) + inOut.at(0.75), 1, 1e-9);
  EXPECT_NEAR(inOut.at(0.25), 0.1291, 1e-3);
  const auto out = TimingCurve::easeOutCubic();
  EXPECT_NEAR(out.at(0.5), 0.8751, 1e-3);
  // The curve must not run backwards. The next point is capped at 1, so the last step does not ask
  // beyond the end.
  for (double x = 0; x <= 1; x += 0.05) EXPECT_LE(inOut.at(x), inOut.at(std::min(x + 0.05, 1.0)) + 1e-12);
}

TEST(FocusHush, AtFullHushTheTreeAndClockBandIsCentred) {
  const auto l = FocusCardLayout::of({390, 844}, 1, 36, 86);
  const double treeTop = 40;
  const double shift = focusHushShift(l, 844, treeTop, 1);
  // The tree's top is measured from the visual's top, so before the shift the band starts at 121 +
  // 40 = 161. Its middle must end at 422, half of the window's 844.
  const double bandTop = l.visualRect.top() + treeTop + shift;
  const double bandBottom = l.clockTop + shift + l.clockHeight + 22;
  EXPECT_NEAR((bandTop + bandBottom) / 2, 422, 1e-9);
  EXPECT_EQ(focusHushShift(l, 844, treeTop, 0), 0);
}

}  // namespace
}  // namespace vamsu::app
