#include <QImage>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>

#include "tests/support/FakeTime.h"
#include "tests/support/ScopedEnv.h"
#include "app/ui/root/Screenshot.h"
#include "app/ui/root/VamsuApp.h"
#include "app/ui/root/PhoneFrame.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using vamsu::testing::FakeTime;
using vamsu::testing::ScopedEnv;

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
  for (double ratio : {1.0, 2.0, 1.5}) {
    const QImage image = QImage::fromData(renderPng(w.get(), ratio), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(std::lround(120 * ratio), std::lround(80 * ratio))) << ratio;
    EXPECT_EQ(image.pixelColor(5, 5), QColor(20, 20, 22));
  }
}

TEST(Screenshot, WaitsTheWarmUpAndTheExtraWait) {
  struct Case {
    std::optional<double> wait;
    std::int64_t totalMs;
  } cases[] = {{std::nullopt, 3900}, {3.9, 3900}, {2.0, 3900}, {5.0, 5150}, {4.0, 4150}};
  for (const auto& c : cases) {
    FakeTime time(0);
    std::unique_ptr<QWidget> w(colouredBoundary({10, 10}, Qt::white));
    std::optional<std::int64_t> doneAt;
    shoot(w.get(), time, c.wait, 2, [&](const QByteArray& png) {
      doneAt = time.nowMillis();
      EXPECT_EQ(QImage::fromData(png, "PNG").size(), QSize(20, 20));
    });
    time.advance(std::chrono::milliseconds(c.totalMs - 1));
    EXPECT_FALSE(doneAt.has_value());
    time.advance(10s);
    EXPECT_EQ(doneAt, c.totalMs) << (c.wait ? *c.wait : -1);
  }
}

TEST(Screenshot, NothingIsTakenWhenTheBoundaryIsGone) {
  FakeTime time(0);
  auto* w = colouredBoundary({10, 10}, Qt::white);
  bool done = false;
  shoot(w, time, std::nullopt, 1, [&](const QByteArray&) { done = true; });
  delete w;
  time.advance(10s);
  EXPECT_FALSE(done);
}

TEST(PhoneFrame, NarrowScreenshotsGetThePhoneSafeInsets) {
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

TEST(PhoneFrame, FixedTextScaleFromTheRun) {
  ScopedEnv env;
  env.set("VAMSU_LETTER", "1.4");
  EXPECT_EQ(PhoneFrame(new QWidget()).textScale(), 1.4);
  env.unset("VAMSU_LETTER");
  EXPECT_EQ(PhoneFrame(new QWidget()).textScale(), std::nullopt);
}

}  // namespace
}  // namespace vamsu::app
