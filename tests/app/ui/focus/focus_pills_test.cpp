/*
 * Checks the course pills and the mode toggle against a small study of two courses: what they
 * show, what they announce and what a click reports. The course pills come in two forms, a single
 * dropdown with a menu or one pill per course, chosen by the first constructor argument. Picks
 * arrive through a callback that the tests collect in a list, so a double or missing report shows
 * up as well. The zoom tests place the pills on a zoomed page and compare drawn sizes and click
 * points with the logical ones.
 */
#include <QAccessible>
#include <QMenu>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "app/ui/focusparts/FocusPills.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/theme/AppTheme.h"
#include "tests/support/ScreenHarness.h"
#include "platform/json/Json.h"

namespace vamsu::app {
namespace {

using testing::ScreenHarness;

// Wiskunde has a short name and a colour, Biologie has neither, so the one shows as WIS and the
// other under its full name. The sort values fix the order the tests index by: wis first, bio
// second.
Json study() {
  return Json{{"programs", {Json{{"id", "p"}, {"name", "Studie"}, {"sort", 1}}}},
              {"courses",
               {Json{{"id", "wis"}, {"name", "Wiskunde"}, {"short_name", "WIS"}, {"color", 3}, {"sort", 1}},
                Json{{"id", "bio"}, {"name", "Biologie"}, {"sort", 2}}}}};
}

QString accessibleName(QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); }
QAccessible::Role accessibleRole(QWidget* w) { return QAccessible::queryAccessibleInterface(w)->role(); }

// Clicks through the window at the mapped point, so a pill that is drawn in one place but takes
// clicks in another makes the test fail.
void clickDrawnCentre(QWidget* w) {
  QWidget* top = w->window();
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, w->rect().center()));
}

TEST(FocusCoursePills, AnUnknownCourseShowsTheGeneralDotAndTheChoosePrompt) {
  ScreenHarness screen;
  // The tables go in before start(), so the courses are there when the pills are built.
  screen.study(study());
  screen.start();
  auto* pills = screen.mount(new FocusCoursePills(true, QStringLiteral("weg"), {}, screen.place()));
  screen.settle();
  ASSERT_NE(pills->dropdownPill(), nullptr);
  EXPECT_EQ(pills->dropdownPill()->look().lead, FocusPillLook::Lead::generalDot);
  EXPECT_EQ(pills->dropdownPill()->look().label, QStringLiteral("Kies een bezigheid"));
  // The second argument is a name to fall back on when the id is not among the courses.
  pills->setSelected(QStringLiteral("weg"), QStringLiteral("Oud vak"));
  EXPECT_EQ(pills->dropdownPill()->look().label, QStringLiteral("Oud vak"));
  // A known id takes its label from the course, and the fallback name of the call before does not
  // linger.
  pills->setSelected(QStringLiteral("wis"));
  EXPECT_EQ(pills->dropdownPill()->look().label, QStringLiteral("WIS"));
  EXPECT_EQ(pills->dropdownPill()->look().lead, FocusPillLook::Lead::dot);
}

TEST(FocusCoursePills, TheMenuPicksACourse) {
  ScreenHarness screen;
  screen.study(study());
  screen.start();
  std::vector<std::optional<QString>> picked;
  auto* pills = screen.mount(new FocusCoursePills(
      true, QStringLiteral("wis"), [&](const std::optional<QString>& id) { picked.push_back(id); }, screen.place()));
  screen.settle();
  // The click returns while the menu is open, so the menu must be shown without a blocking loop;
  // otherwise the test would hang here.
  QTest::mouseClick(pills->dropdownPill()->pressable(), Qt::LeftButton, {},
                    pills->dropdownPill()->pressable()->rect().center());
  ASSERT_NE(pills->menu(), nullptr);
  const auto actions = pills->menu()->actions();
  ASSERT_EQ(actions.size(), 2);
  EXPECT_TRUE(actions[0]->isChecked());
  EXPECT_GE(pills->menu()->actionGeometry(actions[1]).height(), 48);
  // Triggered directly, without a click in the popup, so the test closes the menu itself at the
  // end.
  actions[1]->trigger();
  EXPECT_EQ(picked, (std::vector<std::optional<QString>>{QStringLiteral("bio")}));
  pills->menu()->close();
}

TEST(FocusCoursePills, EveryCourseAsAPillAnnouncedWithItsState) {
  ScreenHarness screen;
  screen.study(study());
  screen.start();
  std::vector<std::optional<QString>> picked;
  auto* pills = screen.mount(new FocusCoursePills(
      false, QStringLiteral("bio"), [&](const std::optional<QString>& id) { picked.push_back(id); }, screen.place()));
  screen.settle();
  ASSERT_EQ(pills->coursePills().size(), 2u);
  FocusPill* bio = pills->coursePills()[1];
  EXPECT_EQ(accessibleName(bio), QStringLiteral("Biologie"));
  // The selection has to reach a screen reader as a checked state, since the name is the same
  // whether the pill is selected or not.
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(bio)->state().checked);
  EXPECT_GE(bio->height(), 44) << "narrow pills are 44 high";
  clickDrawnCentre(pills->coursePills()[0]);
  EXPECT_EQ(picked, (std::vector<std::optional<QString>>{QStringLiteral("wis")}));
}

TEST(FocusModeToggle, WithoutActionItIsSoftAndNotAButton) {
  ScreenHarness screen;
  screen.start();
  // The empty action is what makes the toggle a plain statement: it keeps its name but gets the
  // soft colour and no button role.
  auto* toggle = screen.mount(new FocusModeToggle(QStringLiteral("Uittikken"), {}, 0, screen.place()));
  screen.settle();
  EXPECT_EQ(toggle->objectName(), QStringLiteral("stand"));
  EXPECT_NE(accessibleRole(toggle), QAccessible::Button);
  EXPECT_EQ(accessibleName(toggle), QStringLiteral("Stand, Uittikken"));
  EXPECT_EQ(toggle->pill()->look().labelColor(AppColors::light()), AppColors::light().textSoft);
  int taps = 0;
  // One call replaces both the text and the action, and the role and colour change with them on
  // the same widget.
  toggle->set(QStringLiteral("Aftellen"), [&] { ++taps; });
  EXPECT_EQ(accessibleRole(toggle), QAccessible::Button);
  EXPECT_EQ(toggle->pill()->look().labelColor(AppColors::light()), AppColors::light().text);
  clickDrawnCentre(toggle);
  EXPECT_EQ(taps, 1);
}

// At the phone frame's zoom the course pill at its natural size still has
// room for its whole label, measured as the face draws it.
TEST(FocusZoom, ADropdownPillAtItsSizeHoldsItsWholeLabelAtEveryZoom) {
  ScreenHarness screen;
  Json tables = study();
  tables["courses"].push_back(Json{{"id", "ges"}, {"name", "Geschiedenis"}, {"sort", 3}});
  tables["courses"].push_back(Json{{"id", "lo"}, {"name", "Lichamelijke opvoeding"}, {"sort", 4}});
  screen.study(tables);
  screen.start();
  auto* page = screen.mount(new QWidget(screen.place()));
  // 844/760 is about 1.11 and 900/760 about 1.18, zooms at which widths fall between whole pixels
  // and a rounded pill could come out too narrow for its label.
  for (const double zoom : {1.0, 844.0 / 760, 900.0 / 760, 1.6}) {
    AppTheme::setZoom(page, zoom);
    for (const char* id : {"ges", "lo", "bio"}) {
      auto* pills = new FocusCoursePills(true, QString::fromUtf8(id), [](const std::optional<QString>&) {}, page);
      pills->show();
      screen.settle();
      FocusPill* pill = pills->dropdownPill();
      ASSERT_TRUE(pill);
      const FocusPillLook& look = pill->look();
      TextStyle style = ThemeX::ty(pill).button();
      // The style is multiplied by the zoom because the pill's size hint is in drawn pixels; an
      // unscaled text would seem to fit too easily.
      style = style.withScale(style.scale * zoom);
      // Everything in the pill except the label, in logical units: both paddings, where the end
      // one may differ, two fixed eights and, with a trailing icon, its size and another eight. It
      // is therefore multiplied by the zoom before it is taken off the drawn width.
      const double beside = look.padding + look.paddingEnd.value_or(look.padding) + 8 + 8 +
                            (look.trail ? 8 + look.trail->size : 0);
      const double room = pill->sizeHint().width() - beside * zoom;
      EXPECT_GE(room, KitText::naturalWidth(look.label, style)) << id << " at " << zoom;
      delete pills;
    }
  }
}

TEST(FocusZoom, ClicksAtTheDrawnCentreOfAPillReachIt) {
  ScreenHarness screen;
  screen.study(study());
  screen.start();
  auto* page = screen.mount(new QWidget(screen.place()));
  AppTheme::setZoom(page, 1.6);
  std::vector<std::optional<QString>> picked;
  auto* pills = new FocusCoursePills(
      false, std::nullopt, [&](const std::optional<QString>& id) { picked.push_back(id); }, page);
  pills->move(20, 200);
  // 360 at 1.6 is 576. On a narrower page the row takes the page's width less 40, which leaves 20
  // on each side of its place at x 20.
  pills->resize(360 * 1.6 > page->width() ? page->width() - 40 : 360, 200);
  pills->show();
  screen.settle();
  ASSERT_EQ(pills->coursePills().size(), 2u);
  // 44 x 1.6 is 70.4; the one taken off leaves room for rounding to whole pixels.
  EXPECT_GE(pills->coursePills()[1]->height(), 44 * 1.6 - 1);
  clickDrawnCentre(pills->coursePills()[1]);
  EXPECT_EQ(picked, (std::vector<std::optional<QString>>{QStringLiteral("bio")}));
}

}  // namespace
}  // namespace vamsu::app
