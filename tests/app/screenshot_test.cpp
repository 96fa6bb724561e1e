/*
 * Checks how a widget becomes a PNG, at what moment a delayed shot is taken, and what a narrow
 * screenshot run adds to the page: safe insets and a drawn island or notch. The widgets are one
 * flat colour, so a sampled pixel tells directly whether something was drawn over it. Delays run
 * on a fake clock that the test moves by hand. The phone frame and the island take their settings
 * from environment variables, which the tests set or clear before they build a widget.
 */
#include <QImage>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>

#include "tests/support/FakeTime.h"
#include "tests/support/ScopedEnv.h"
#include "app/ui/root/Screenshot.h"
#include "app/ui/root/VamsuApp.h"
#include "app/ui/base/PhoneFrame.h"
#include "app/ui/root/IslandTrial.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using vamsu::testing::FakeTime;
using vamsu::testing::ScopedEnv;

// The widget has no parent, so the caller owns it and has to delete it.
QWidget* colouredBoundary(const QSize& size, const QColor& colour) {
  auto* w = new QWidget();
  w->setAutoFillBackground(true);
  QPalette p = w->palette();
  p.setColor(QPalette::Window, colour);
  w->setPalette(p);
  w->resize(size);
  return w;
}

TEST(Screenshot, RendersAtThePixelRatioWithTheBackground) {
  std::unique_ptr<QWidget> w(colouredBoundary({120, 80}, QColor(20, 20, 22)));
  // The size is rounded per side: at 1.5 the 120 by 80 widget gives an image of 180 by 120.
  for (double ratio : {1.0, 2.0, 1.5}) {
    const QImage image = QImage::fromData(renderPng(w.get(), ratio), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(std::lround(120 * ratio), std::lround(80 * ratio))) << ratio;
    EXPECT_EQ(image.pixelColor(5, 5), QColor(20, 20, 22));
  }
}

TEST(Screenshot, WaitsTheWarmUpAndTheExtraWait) {
  // Waits up to 3.9 s all end at 3900 ms. A longer one ends 150 ms after the wait itself: 4.0 s at
  // 4150 and 5.0 s at 5150.
  struct Case {
    std::optional<double> wait;
    std::int64_t totalMs;
  } cases[] = {{std::nullopt, 3900}, {3.9, 3900}, {2.0, 3900}, {5.0, 5150}, {4.0, 4150}};
  for (const auto& c : cases) {
    FakeTime time(0);
    std::unique_ptr<QWidget> w(colouredBoundary({10, 10}, Qt::white));
    std::optional<std::int64_t> doneAt;
    shoot(w.get(), time, c.wait, 2, [&](const QByteArray& png) {
      // The clock is read inside the callback, because the jump of 10 s below goes far past the
      // due moment.
      doneAt = time.nowMillis();
      EXPECT_EQ(QImage::fromData(png, "PNG").size(), QSize(20, 20));
    });
    // One millisecond early there must be no image yet.
    time.advance(std::chrono::milliseconds(c.totalMs - 1));
    EXPECT_FALSE(doneAt.has_value());
    time.advance(10s);
    EXPECT_EQ(doneAt, c.totalMs) << (c.wait ? *c.wait : -1);
  }
}

TEST(Screenshot, NothingIsTakenWhenTheBoundaryIsGone) {
  FakeTime time(0);
  // A plain pointer, as the test deletes the widget itself while the shot is still waiting.
  auto* w = colouredBoundary({10, 10}, Qt::white);
  bool done = false;
  shoot(w, time, std::nullopt, 1, [&](const QByteArray&) { done = true; });
  delete w;
  time.advance(10s);
  EXPECT_FALSE(done);
}

TEST(PhoneFrame, NarrowScreenshotsGetThePhoneSafeInsets) {
  // Margins read left, top, right, bottom. At 390 wide the default is 59 above and 34 below, and
  // "40x20" replaces them with 40 and 20. At 500 wide, or without a screenshot path, there are
  // none.
  struct Case {
    const char* foto;
    int width;
    const char* rand;
    QMargins margins;
  } cases[] = {
      {"/tmp/a.png", 390, nullptr, {0, 59, 0, 34}},
      {"/tmp/a.png", 390, "40x20", {0, 40, 0, 20}},
      {"/tmp/a.png", 500, nullptr, {0, 0, 0, 0}},
      {nullptr, 390, nullptr, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    ScopedEnv env;
    // A null in the case clears the variable, so neither the previous case nor the shell can
    // supply a value.
    c.foto ? env.set("VAMSU_FOTO", c.foto) : env.unset("VAMSU_FOTO");
    c.rand ? env.set("VAMSU_RAND", c.rand) : env.unset("VAMSU_RAND");
    PhoneFrame frame(new QWidget());
    frame.resize(c.width, 844);
    frame.show();
    EXPECT_EQ(frame.insets(), c.margins) << c.width;
    EXPECT_EQ(PhoneFrame::safeInsets(frame.page()), c.margins) << c.width;
    // Insets for pages to read: the page itself fills the frame.
    EXPECT_EQ(frame.page()->geometry(), frame.rect()) << c.width;
  }
}

// Exact black only: a grey, half-covered edge pixel counts as not black, which is why the samples
// keep a little distance from the edges.
bool black(const QImage& image, int x, int y) { return image.pixelColor(x, y) == QColor(Qt::black); }

TEST(IslandTrial, NarrowScreenshotsCarryTheIslandOrTheNotch) {
  ScopedEnv env;
  env.set("VAMSU_FOTO", "/tmp/eiland.png");
  env.set("VAMSU_EILAND", "1");
  env.unset("VAMSU_RAND");
  ASSERT_TRUE(IslandTrial::on());
  const auto shot = [](int width) {
    std::unique_ptr<QWidget> w(colouredBoundary({width, 844}, Qt::white));
    IslandTrial::overlay(w.get());
    return QImage::fromData(renderPng(w.get(), 1), "PNG");
  };

  // The bar: 126 × 37.33 at 11 (inset 59), centred.
  QImage image = shot(390);
  EXPECT_TRUE(black(image, 195, 12));
  EXPECT_TRUE(black(image, 195, 47));
  EXPECT_FALSE(black(image, 195, 9));
  EXPECT_FALSE(black(image, 195, 50));
  // Half of 126 is 63, so the bar runs from x 132 to 258: 60 from the centre is inside and 66 is
  // outside. Row 29 is about its middle, where the rounded ends reach furthest.
  EXPECT_TRUE(black(image, 195 - 60, 29));
  EXPECT_TRUE(black(image, 195 + 60, 29));
  EXPECT_FALSE(black(image, 195 - 66, 29));
  EXPECT_FALSE(black(image, 195 + 66, 29));

  // The notch: 162 wide and 33 high from the top (inset 47).
  env.set("VAMSU_RAND", "47x34");
  image = shot(390);
  EXPECT_TRUE(black(image, 195, 0));
  EXPECT_TRUE(black(image, 195, 31));
  EXPECT_FALSE(black(image, 195, 34));
  // Half of 162 is 81, so near the top 79 from the centre is black and 83 is not. At row 31 even
  // 80 is white, because the corner curves inward there.
  EXPECT_TRUE(black(image, 195 - 79, 2));
  EXPECT_FALSE(black(image, 195 - 83, 2));
  EXPECT_FALSE(black(image, 195 - 80, 31)) << "the bottom corners are rounded";

  // Neither on a wide screenshot, nor without the island asked for.
  env.unset("VAMSU_RAND");
  // The path and the island variable are still set, so the width alone keeps the island away here.
  image = shot(1200);
  for (int y = 0; y < 60; ++y) EXPECT_FALSE(black(image, 600, y)) << y;
  env.unset("VAMSU_EILAND");
  EXPECT_FALSE(IslandTrial::on());
  QWidget child;
  // With the island off, the widget comes back as it went in, without a wrapper around it.
  EXPECT_EQ(IslandTrial::frame(&child, 59), &child);
}

TEST(PhoneFrame, FixedTextScaleFromTheRun) {
  ScopedEnv env;
  env.set("VAMSU_LETTER", "1.4");
  EXPECT_EQ(PhoneFrame(new QWidget()).textScale(), 1.4);
  env.unset("VAMSU_LETTER");
  EXPECT_EQ(PhoneFrame(new QWidget()).textScale(), std::nullopt);
}

}  // namespace
}  // namespace vamsu::app
