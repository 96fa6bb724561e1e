/*
 * Mounts round buttons, a quiet action and the focus frame in a ScreenHarness and checks them as
 * the user meets them: size, colour, accessible name and role, repaints, and clicks at the drawn
 * place. Each test starts the harness, mounts its widgets and lets the screen settle before it
 * measures or clicks. The zoom tests put a plain page between the harness and the buttons and set
 * the zoom on that page, so the sizes the buttons are asked for are logical and the measured ones
 * are window pixels.
 */
#include <QAccessible>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "app/ui/focusparts/FocusFrame.h"
#include "app/ui/focusparts/FocusRoundButton.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/root/VamsuApp.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/theme/AppTheme.h"
#include "tests/support/ScreenHarness.h"

namespace vamsu::app {
namespace {

using testing::PaintCounter;
using testing::ScreenHarness;

// Without a label the disc has no text of its own to show or announce, which the inert case below
// relies on.
FocusRoundLook roundLook(double size, std::optional<QString> label = std::nullopt) {
  FocusRoundLook look;
  look.size = size;
  look.label = std::move(label);
  return look;
}

QString accessibleName(QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); }
QAccessible::Role accessibleRole(QWidget* w) { return QAccessible::queryAccessibleInterface(w)->role(); }

// A click where the widget is drawn, taken by the window as the user's
// click is: the widget under the point receives it.
void clickDrawnCentre(QWidget* w) {
  // The click goes to the window's native handle, so the centre must be in window coordinates. In
  // Qt that handle is null until the window has been created, hence the harness must have started
  // first.
  QWidget* top = w->window();
  const QPoint at = w->mapTo(top, w->rect().center());
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, at);
}

TEST(FocusRoundButton, AnInertDiscIsAnnouncedLockedAndTakesNoTap) {
  ScreenHarness screen;
  screen.start();
  auto* disc = screen.mount(new FocusRoundButton(roundLook(120), {}, screen.place()));
  screen.settle();
  EXPECT_FALSE(disc->tappable());
  EXPECT_EQ(accessibleName(disc), QStringLiteral("Op slot"));
  EXPECT_NE(accessibleRole(disc), QAccessible::Button);
  int taps = 0;
  // The same widget turns from a locked disc into a button: after the handler and the label are
  // set, its name follows the label and its role becomes Button.
  disc->setOnTap([&] { ++taps; });
  disc->setLook(roundLook(120, QStringLiteral("Stop")));
  EXPECT_EQ(accessibleName(disc), QStringLiteral("Stop"));
  EXPECT_EQ(accessibleRole(disc), QAccessible::Button);
  clickDrawnCentre(disc);
  EXPECT_EQ(taps, 1);
}

TEST(FocusRoundButton, PrimaryDiscInTheButtonColourAndEqualLooksRepaintNothing) {
  ScreenHarness screen;
  screen.start();
  FocusRoundLook look = roundLook(120, QStringLiteral("Tik aan"));
  look.icon = FocusIcon::of(FocusGlyph::radioWaves, 28, role(&AppColors::onButton));
  look.primary = true;
  auto* button = screen.mount(new FocusRoundButton(look, [] {}, screen.place()));
  screen.settle();
  const QImage image = button->grab().toImage();
  // At half height a disc of 120 spans its whole square. Its inner column is about 85.7 wide and
  // starts near x 17, so x 8 is plain disc colour, free of icon and text.
  EXPECT_EQ(image.pixelColor(8, 60).rgb(), AppColors::light().button.rgb()) << "the disc near its left edge";
  // Counting starts after the first settle, so the paints of the first showing are left out and an
  // equal look must add none.
  PaintCounter paints(&screen.root());
  button->setLook(look);
  screen.settle();
  EXPECT_TRUE(paints.painted().isEmpty());
  look.pulse = 0.5;
  button->setLook(look);
  screen.settle();
  EXPECT_FALSE(paints.painted().isEmpty());
  EXPECT_DOUBLE_EQ(FocusRoundButton::pulseScale(0.5), 1.3);
  EXPECT_DOUBLE_EQ(FocusRoundButton::pulseScale(0), 1);
}

TEST(FocusRoundButton, ALongLabelWidensItsBoxButTheDiscKeepsItsSize) {
  ScreenHarness screen;
  screen.start();
  auto* button = screen.mount(
      new FocusRoundButton(roundLook(120, QStringLiteral("Mit Tipp-Punkt wieder antippen")), [] {}, screen.place()));
  screen.settle();
  // 85.8 lies just above the 85.7 wide inner column of a 120 disc, so the label's box has grown
  // past that column while the widget itself stays 120 square.
  EXPECT_GT(button->labelBoxWidth(), 85.8);
  EXPECT_EQ(button->size(), QSize(120, 120));
}

// At a page's zoom that makes the disc a fraction of a pixel wide, the
// button's square still holds the whole disc: no side of it is cut flat.
TEST(FocusZoom, AZoomedDiscIsRoundToItsEdges) {
  ScreenHarness screen;
  screen.start();
  auto* page = screen.mount(new QWidget(screen.place()));
  // 120 at these zooms is 109.644 and 106.452 pixels, so the square must be rounded to whole
  // pixels; 1.0 is the case without a fraction.
  for (const double zoom : {0.9137, 0.8871, 1.0}) {
    AppTheme::setZoom(page, zoom);
    FocusRoundLook look = roundLook(120, QStringLiteral("Tik aan"));
    look.primary = true;
    auto* button = new FocusRoundButton(look, [] {}, page);
    button->show();
    screen.settle();
    const QImage image = button->pressable()->grab().toImage();
    const QRgb full = AppColors::light().button.rgb();
    // A round disc touches its square's edges in a point: no pixel of the
    // last column or row is wholly covered. A cut disc fills a run of them.
    int covered = 0;
    // Drawing starts at the top left, so a square that is too small cuts the right and bottom
    // sides; those are the two that are counted. A pixel the edge only partly covers is blended
    // and differs from the full colour.
    for (int y = 0; y < image.height(); ++y) covered += image.pixel(image.width() - 1, y) == full;
    for (int x = 0; x < image.width(); ++x) covered += image.pixel(x, image.height() - 1) == full;
    EXPECT_EQ(covered, 0) << "zoom " << zoom << ", square " << image.width() << " by " << image.height();
    // The page would otherwise keep this button and show it beside the next one, which is built at
    // another zoom.
    delete button;
  }
}

TEST(FocusZoom, ClicksAtTheDrawnCentresReachTheButtonsAndFontsAreDrawnLarge) {
  ScreenHarness screen;
  screen.start();
  auto* page = screen.mount(new QWidget(screen.place()));
  AppTheme::setZoom(page, 1.6);
  int taps = 0;
  auto* button = new FocusRoundButton(roundLook(120, QStringLiteral("Stop")), [&] { ++taps; }, page);
  button->move(40, 300);
  // The quiet action adds 10 where the disc adds 1, so the total tells which of them was hit: 1
  // after the first click, 11 after the second.
  auto* quiet = new FocusQuietAction(QStringLiteral("Noodstop"), [&] { taps += 10; }, page);
  quiet->move(40, 40);
  // No layout manages these two on the bare page, so the action gets its natural size by hand,
  // while the disc sizes itself: 120 at zoom 1.6 gives 192.
  quiet->resize(quiet->sizeHint());
  button->show();
  quiet->show();
  screen.settle();
  EXPECT_EQ(button->size(), QSize(192, 192));
  EXPECT_GE(quiet->height(), 70);
  EXPECT_FALSE(ThemeX::wide(button)) << "the zoomed page counts its logical width";
  clickDrawnCentre(button);
  EXPECT_EQ(taps, 1);
  clickDrawnCentre(quiet);
  EXPECT_EQ(taps, 11);
}

TEST(FocusFrame, TheVisualIsASquareOverTheActionColumn) {
  ScreenHarness screen;
  screen.start();
  auto* frame = screen.mount(new FocusFrame(screen.place()));
  auto* visual = new QWidget;
  auto* bottom = new QWidget;
  frame->setVisual(visual);
  frame->setBottom(bottom);
  frame->setOverTabBar(true);
  screen.settle();
  // The side stays between 140 and 420 whatever the harness window measures, so the test holds
  // without knowing that window's size.
  EXPECT_GE(frame->side(), 140);
  EXPECT_LE(frame->side(), 420);
  EXPECT_EQ(visual->width(), visual->height());
  EXPECT_NEAR(visual->width(), frame->side(), 1);
  EXPECT_NEAR(visual->geometry().center().x(), frame->width() / 2.0, 1);
  EXPECT_GE(bottom->height(), 104);
  // QRect's bottom() is the last row inside the rectangle, one less than top plus height, so a
  // column that follows the visual directly passes too.
  EXPECT_GE(bottom->geometry().top(), visual->geometry().bottom());
}

}  // namespace
}  // namespace vamsu::app
