/*
 * Runs a whole app container on a fake clock and checks what a look does to real pixels, palettes
 * and fonts. The fixture makes a Gallery, a test picks a look through look().choose(), moves the
 * clock on, then grabs the shot boundary and reads colours from the picture. That order matters:
 * palettes change as soon as the look is chosen, while the picture fades from the old look until
 * LookFade's duration has passed on the clock.
 */
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "app/ui/kit/ProgressRing.h"
#include "app/ui/kit/SnackBar.h"
#include "app/ui/kit/ThemedLabel.h"
#include "app/ui/root/AppContainer.h"
#include "app/ui/root/LoadErrorView.h"
#include "app/ui/base/PhoneFrame.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/theme/LookFade.h"
#include "tests/support/FakeTime.h"
#include "tests/support/ScopedEnv.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using vamsu::testing::FakeTime;
using vamsu::testing::ScopedEnv;

// Every landed view with words or marks on it, side by side in one themed
// app: the error view with its button, the busy error view with its ring,
// and the loading ring. Snack bars come over it from the root's host.
class Gallery : public AppContainer {
 public:
  Gallery(std::unique_ptr<ThemeSetting> look, FakeTime& time)
      : AppContainer(std::move(look), nullptr, [] { return QStringList{"nl-NL"}; }, time, time),
        time_(time) {
    // Called from this constructor because makePage is virtual and reads time_: while the base is
    // under construction, neither the override nor the reference is there yet.
    buildPage();
    // Built on the shot boundary, so a bar is among the children the first test walks and in the
    // pictures it grabs.
    bars = new SnackBarHost(shotBoundary(), time);
  }

  SnackBarHost* bars;

 protected:
  // What stands on this page decides the count of 7 in the first test, so a view added here
  // changes that number too. The error view that is passed true shows a ring where the other has
  // its button.
  QWidget* makePage(QWidget* parent) override {
    auto* page = new QWidget(parent);
    auto* row = new QHBoxLayout(page);
    const auto retry = [] { return Future<Done>::ready(Done{}); };
    row->addWidget(new LoadErrorView(QStringLiteral("Je gegevens zijn nu niet te lezen."), retry,
                                     false, page, time_));
    row->addWidget(new LoadErrorView(QStringLiteral("Je gegevens worden opgehaald"), retry, true,
                                     page, time_));
    row->addWidget(new ProgressRing(time_, page));
    return page;
  }

 private:
  // The clock belongs to the fixture. Galleries are locals of a test body, so they are gone before
  // it is.
  FakeTime& time_;
};

// The largest difference in one channel, alpha left out. The light and dark backgrounds, (243,
// 241, 236) and (20, 20, 22), differ by 223, 221 and 214, which gives 223.
int distance(const QColor& a, const QColor& b) {
  return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                   std::abs(a.blue() - b.blue())});
}

// The colour most of an area has: what its marks are drawn on.
QColor groundOf(const QImage& area) {
  // Counts by exact colour, so antialiased edges spread over many small entries and the flat
  // ground wins. On a tie the lowest QRgb value is taken, as the map is ordered. The area must
  // hold at least one pixel, because the entry found is dereferenced.
  std::map<QRgb, int> counts;
  for (int y = 0; y < area.height(); ++y) {
    for (int x = 0; x < area.width(); ++x) ++counts[area.pixel(x, y)];
  }
  return QColor(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                  return a.second < b.second;
                })->first);
}

// How far the most distinct pixel of an area stands from its ground: text
// in the colour of its background stands out by next to nothing.
int contrastOf(const QImage& area) {
  const QColor ground = groundOf(area);
  int most = 0;
  for (int y = 0; y < area.height(); ++y) {
    for (int x = 0; x < area.width(); ++x) most = std::max(most, distance(area.pixelColor(x, y), ground));
  }
  return most;
}

class ThemeSwitch : public ::testing::Test {
 protected:
  // The application palette is shared by the whole process, so it is put back after a test. By
  // TearDown the test body's gallery has been destroyed and cannot set it again.
  void SetUp() override { system = QApplication::palette(); }
  void TearDown() override { QApplication::setPalette(system); }

  // Shown before it is handed out, since a change of look in a hidden app does not fade.
  std::unique_ptr<Gallery> makeGallery(ThemeChoice choice = ThemeChoice::Light) {
    auto gallery = std::make_unique<Gallery>(std::make_unique<ThemeSetting>(choice), time);
    gallery->resize(900, 420);
    gallery->show();
    return gallery;
  }

  // Widget positions mapped into the boundary match image pixels at a device pixel ratio of 1,
  // since a grab is made in device pixels.
  QImage picture(Gallery& g) { return g.shotBoundary()->grab().toImage(); }

  QPalette system;
  FakeTime time;
};

// The first round picks the look already in force, the next two fade. Three steps of 200 ms stay
// well within the bar's 5 s, so its words and action are still there in the last picture.
TEST_F(ThemeSwitch, NoTextTakesTheColourOfItsBackgroundThroughLightDarkLight) {
  auto gallery = makeGallery();
  gallery->bars->show(QStringLiteral("Verwijderd"), 5s,
                      SnackBar::Action{QStringLiteral("Herstel"), nullptr});
  for (const auto choice : {ThemeChoice::Light, ThemeChoice::Dark, ThemeChoice::Light}) {
    gallery->look().choose(choice);
    // Lets the fade run out; a picture taken earlier would mix two looks.
    time.advance(LookFade::kDuration);
    const QImage shot = picture(*gallery);
    QWidget* boundary = gallery->shotBoundary();
    int checked = 0;
    for (QWidget* w : boundary->findChildren<QWidget*>()) {
      const bool marks = qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w) ||
                         qobject_cast<ProgressRing*>(w);
      // A hidden widget has a place but no pixels of its own in the shot, so measuring it would
      // judge whatever else lies there.
      if (!marks || !w->isVisible()) continue;
      const QRect area(w->mapTo(boundary, QPoint(0, 0)), w->size());
      EXPECT_GE(contrastOf(shot.copy(area)), 100)
          << w->objectName().toStdString() << " in look " << static_cast<int>(choice);
      ++checked;
    }
    // Without an exact count, a view that lost its label or ring would go unnoticed, as the loop
    // would simply have less to measure.
    EXPECT_EQ(checked, 7) << "two messages, a button, two rings, the bar's words and action";
  }
}

TEST_F(ThemeSwitch, LabelsTakeTheLookTheyAreIn) {
  auto gallery = makeGallery(ThemeChoice::Dark);
  auto* label = gallery->findChild<ThemedLabel*>("loadErrorMessage");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->palette().color(QPalette::WindowText), AppColors::dark().text);
  gallery->look().choose(ThemeChoice::Light);
  // No clock step is needed: the palette switches at once, and the fade concerns the picture
  // alone.
  EXPECT_EQ(label->palette().color(QPalette::WindowText), AppColors::light().text);
  // Moved into a tree of the other look, it takes that one.
  QWidget other;
  AppTheme::apply(&other, Brightness::Dark);
  // This also hands ownership to other, which is destroyed before the gallery. The label goes with
  // it and is no longer among the gallery's children.
  label->setParent(&other);
  EXPECT_EQ(label->palette().color(QPalette::WindowText), AppColors::dark().text);
}

TEST_F(ThemeSwitch, TheSnackBarFloatsInTheTextColourWithRoundedCorners) {
  auto gallery = makeGallery();
  SnackBar* bar = gallery->bars->show(QStringLiteral("Verwijderd"), 5s,
                                      SnackBar::Action{QStringLiteral("Herstel"), nullptr});
  ASSERT_TRUE(bar);
  for (const auto choice : {ThemeChoice::Light, ThemeChoice::Dark}) {
    gallery->look().choose(choice);
    time.advance(LookFade::kDuration);
    const AppColors& c = choice == ThemeChoice::Dark ? AppColors::dark() : AppColors::light();
    const QImage shot = picture(*gallery);
    const QRect box = bar->geometry();
    const QRect page = gallery->shotBoundary()->rect();
    EXPECT_GT(box.left(), page.left()) << "floating: clear of the edges";
    EXPECT_LT(box.right(), page.right());
    EXPECT_LT(box.bottom(), page.bottom());

    auto at = [&](int x, int y) { return shot.pixelColor(box.left() + x, box.top() + y); };
    EXPECT_EQ(at(6, box.height() / 2), c.text) << "the bar is in the text colour";
    // A radius of 12: the corner's outer pixels show the page, a little
    // further in the bar begins; a radius of 8 would cover (2, 2), one of
    // 16 would leave (4, 4) bare.
    for (const QPoint corner : {QPoint(0, 0), QPoint(2, 2)}) {
      EXPECT_EQ(at(corner.x(), corner.y()), c.background) << corner.x();
      // Subtracting from width - 1 mirrors the point, so the bottom right corner is probed at the
      // same depth as the top left one.
      EXPECT_EQ(at(box.width() - 1 - corner.x(), box.height() - 1 - corner.y()), c.background);
    }
    // Measured from pixel centres with the arc's centre at (12, 12): (2, 2) lies 9.5 * 1.41 = 13.4
    // away, outside the radius, and (4, 4) lies 7.5 * 1.41 = 10.6 away, inside it.
    EXPECT_EQ(at(4, 4), c.text);
    EXPECT_EQ(at(box.width() - 5, box.height() - 5), c.text);

    // The words and the action in the page's background colour, 15 at 600.
    for (QWidget* words : {static_cast<QWidget*>(bar->label()),
                           static_cast<QWidget*>(bar->actionButton())}) {
      const QImage area = shot.copy(QRect(words->mapTo(gallery->shotBoundary(), QPoint(0, 0)),
                                          words->size()));
      int nearest = 255;
      for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) nearest = std::min(nearest, distance(area.pixelColor(x, y), c.background));
      }
      // Antialiasing can keep thin strokes from reaching the exact colour, so a channel may be off
      // by up to 8.
      EXPECT_LE(nearest, 8) << words->objectName().toStdString();
      EXPECT_EQ(words->font().pixelSize(), 15);
      EXPECT_EQ(words->font().weight(), QFont::DemiBold);
    }
  }
}

TEST_F(ThemeSwitch, AChangeOfLookCrossFadesOverTwoHundredMilliseconds) {
  auto gallery = makeGallery();
  const QColor light = AppColors::light().background, dark = AppColors::dark().background;
  // The point lies on bare page, so it follows the background colour and nothing else.
  auto corner = [&] { return picture(*gallery).pixelColor(3, 3); };
  ASSERT_EQ(corner(), light);

  gallery->look().choose(ThemeChoice::Dark);
  EXPECT_TRUE(gallery->lookFade()->running());
  EXPECT_EQ(corner(), light) << "the old look first";
  time.advance(100ms);
  const QColor half = corner();
  for (const auto& [got, from, to] : {std::tuple{half.red(), light.red(), dark.red()},
                                      std::tuple{half.green(), light.green(), dark.green()},
                                      std::tuple{half.blue(), light.blue(), dark.blue()}}) {
    // Red goes from 243 to 20, so halfway is 131.5, give or take 22.3. The tolerance is a tenth of
    // from - to, which is positive because the fade runs from the lighter colour to the darker.
    EXPECT_NEAR(got, (from + to) / 2.0, (from - to) * 0.1);
  }
  // 199 ms in all: one short of the end, so the next step pins the duration to the millisecond.
  time.advance(99ms);
  EXPECT_TRUE(gallery->lookFade()->running());
  time.advance(1ms);
  EXPECT_FALSE(gallery->lookFade()->running());
  EXPECT_FALSE(gallery->lookFade()->isVisible());
  EXPECT_EQ(corner(), dark);
}

TEST_F(ThemeSwitch, AnUnchangedLookOrAHiddenAppDoesNotFade) {
  auto gallery = makeGallery();
  gallery->look().choose(ThemeChoice::Auto);  // the system is light too
  EXPECT_FALSE(gallery->lookFade()->running());
  gallery->hide();
  gallery->look().choose(ThemeChoice::Dark);
  EXPECT_FALSE(gallery->lookFade()->running());
  // Without a fade the look must still have changed, ready for when the app is shown again.
  EXPECT_EQ(ThemeX::brightness(gallery->shotBoundary()), Brightness::Dark);
}

TEST_F(ThemeSwitch, AFixedTextScaleReachesEveryTextStyle) {
  struct Case {
    const char* letter;  // nullptr: unset
    double scale;
  } cases[] = {{nullptr, 1}, {"2", 2}, {"1.5", 1.5}, {"geen", 1}};
  for (const auto& c : cases) {
    ScopedEnv env;
    // Set before the gallery is built, so the app starts with it. As env is declared first, it
    // also outlives the gallery. A value that is not a number, like "geen", gives the same scale
    // as an unset one.
    c.letter ? env.set("VAMSU_LETTER", c.letter) : env.unset("VAMSU_LETTER");
    auto gallery = makeGallery();
    SnackBar* bar = gallery->bars->show(QStringLiteral("Verwijderd"), 5s);
    auto* label = gallery->findChild<ThemedLabel*>("loadErrorMessage");
    ASSERT_TRUE(label);
    QWidget* page = gallery->frame()->page();
    const char* name = c.letter ? c.letter : "unset";

    EXPECT_DOUBLE_EQ(ThemeX::textScale(page), c.scale) << name;
    // Pixel sizes are whole, with halves rounded up: at 1.5 the message goes from 17 to 25.5 and
    // so to 26, the bar's words from 15 to 22.5 and so to 23.
    EXPECT_EQ(label->font().pixelSize(), std::lround(17 * c.scale)) << name;
    EXPECT_EQ(bar->label()->font().pixelSize(), std::lround(15 * c.scale)) << name;
    const AppType ty = ThemeX::ty(page);
    EXPECT_EQ(ty.clock().font().pixelSize(), std::lround(56 * c.scale)) << name;
    // Line heights are not rounded, unlike the font sizes above.
    EXPECT_DOUBLE_EQ(ty.body().lineHeight(), 20 * c.scale) << name;
    EXPECT_DOUBLE_EQ(ty.body().letterSpacing, -0.23) << "spacing is not scaled";
    EXPECT_DOUBLE_EQ(ThemeX::t(page).labelSmall.lineHeight(), 16 * c.scale) << name;
    EXPECT_EQ(page->font().pixelSize(), std::lround(15 * c.scale)) << "the default face";
    auto* button = gallery->findChild<QPushButton*>("retryButton");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->font().pixelSize(), std::lround(15 * c.scale)) << name;
  }
}

}  // namespace
}  // namespace vamsu::app
