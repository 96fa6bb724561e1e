#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "app/ui/root/VamsuApp.h"
#include "app/ui/sheets/TaskSheet.h"
#include "app/ui/nav/Navigation.h"
#include "app/ui/theme/AppTheme.h"
#include "platform/textscale/DesktopTextScale.h"
#include "tests/app/screens/ItemSheetHelpers.h"
#include "tests/support/FakeSettingsPortal.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/Waiting.h"

// The app at the desktop's text size: the Settings portal on a bus of the
// test's own tells it, and a change there lays the open pages out again
// where they stand.
namespace vamsu::app {
namespace {

using namespace sheettest;
using testing::FakeSettingsPortal;
using testing::PrivateBus;
using testing::ScreenHarness;

bool changes(platform::TextScale& scale) {
  QSignalSpy spy(&scale, &platform::TextScale::changed);
  // However long the portal's answer takes here.
  vamsu::testing::waitUntil([&] { return !spy.isEmpty(); });
  return true;
}

// A label of the page under the sheet: the first shown one with text.
KitLabel* pageLabel(QWidget* page) {
  for (KitLabel* label : page->findChildren<KitLabel*>()) {
    if (label->isVisible() && !label->text().isEmpty() && label->height() > 0) return label;
  }
  return nullptr;
}

TEST(DesktopTextScaleScreen, TheAppStartsAtThePortalsScaleAndAChangeThereRelaysTheOpenPageInPlace) {
  PrivateBus bus;
  ASSERT_TRUE(bus.running());
  FakeSettingsPortal portal(bus.connect(), 1.5);
  ASSERT_TRUE(portal.publish());
  platform::DesktopTextScale desktop(bus.connect(), QString());
  // At launch the question goes out before the first page is built.
  ASSERT_TRUE(changes(desktop));

  ScreenHarness screen;
  screen.study(twoCourses());
  screen.textScale = &desktop;
  screen.start();
  QPointer<KitLabel> under = pageLabel(screen.place());
  ASSERT_TRUE(under);
  openTaskSheet(screen.place(), {});
  screen.settle();
  QPointer<TaskSheet> sheet = topSheet<TaskSheet>(screen);
  ASSERT_TRUE(sheet);
  auto* field = qobject_cast<QLineEdit*>(sheet->titleField());
  ASSERT_TRUE(field);
  QTest::keyClicks(field, QStringLiteral("Hoofdstuk 4"));
  QPointer<KitLabel> title = sheet->findChild<KitLabel*>(QStringLiteral("sheetTitle"));
  ASSERT_TRUE(title);
  EXPECT_EQ(ThemeX::textScale(title), 1.5);
  const int titleAt15 = title->height();
  const int underAt15 = under->height();
  const int fieldFontAt15 = field->font().pixelSize();

  portal.change(1.0);
  ASSERT_TRUE(changes(desktop));
  screen.settle();
  ASSERT_TRUE(title && under && sheet) << "laid out again, not built anew";
  EXPECT_EQ(topSheet<TaskSheet>(screen), sheet.data());
  EXPECT_EQ(field->text(), QStringLiteral("Hoofdstuk 4")) << "what was typed stays";
  EXPECT_EQ(ThemeX::textScale(title), 1.0);
  EXPECT_NEAR(double(titleAt15) / title->height(), 1.5, 0.15) << titleAt15 << " then " << title->height();
  EXPECT_NEAR(double(underAt15) / under->height(), 1.5, 0.15) << under->text().toStdString();
  EXPECT_EQ(fieldFontAt15, 23);
  EXPECT_EQ(field->font().pixelSize(), 15) << "the field's own style follows";
}

TEST(DesktopTextScaleScreen, ARunsFixedScaleWinsOverTheDesktops) {
  testing::ScopedEnv env;
  env.set("VAMSU_LETTER", "1.25");
  platform::FixedTextScale desktop(1.5);
  ScreenHarness screen;
  screen.study(twoCourses());
  screen.textScale = &desktop;
  screen.start();
  KitLabel* label = pageLabel(screen.place());
  ASSERT_TRUE(label);
  EXPECT_EQ(ThemeX::textScale(label), 1.25);
  const int height = label->height();
  desktop.set(2.0);
  screen.settle();
  EXPECT_EQ(ThemeX::textScale(label), 1.25);
  EXPECT_EQ(label->height(), height);
}

TEST(DesktopTextScaleScreen, WithoutADesktopScaleThePagesStayAtOne) {
  platform::FixedTextScale desktop;
  ScreenHarness screen;
  screen.study(twoCourses());
  screen.textScale = &desktop;
  screen.start();
  KitLabel* label = pageLabel(screen.place());
  ASSERT_TRUE(label);
  EXPECT_EQ(ThemeX::textScale(label), 1.0);
  // A scale that comes late, as a slow portal's answer does, still reaches
  // the page already built.
  const int height = label->height();
  desktop.set(2.0);
  screen.settle();
  EXPECT_EQ(ThemeX::textScale(label), 2.0);
  EXPECT_GT(label->height(), height);
}

}  // namespace
}  // namespace vamsu::app
