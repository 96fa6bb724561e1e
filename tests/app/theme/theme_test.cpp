/*
 * Checks the palettes and type styles against fixed values, then how a widget finds its look and
 * text scale in the tree it stands in. The tree tests mark a root through AppTheme and read the
 * result back from a descendant through ThemeX, so they need no app container. The last one goes
 * on to grabbed pixels, to see that a styled button and its page follow a change of look.
 */
#include <QFontInfo>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/ui/theme/AppFonts.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

// The fourth number is alpha: the scrims are see-through, and the dark shadow has alpha 0, so it
// does not show at all.
TEST(AppColorsTest, BothPalettesCarryTheirValues) {
  const AppColors& l = AppColors::light();
  const AppColors& d = AppColors::dark();
  struct Case {
    const char* role;
    QColor light, dark;
    QColor wantLight, wantDark;
  } cases[] = {
      {"background", l.background, d.background, QColor(0xF3, 0xF1, 0xEC), QColor(0x14, 0x14, 0x16)},
      {"surface", l.surface, d.surface, QColor(0xFF, 0xFF, 0xFF), QColor(0x1E, 0x1D, 0x1B)},
      {"onButton", l.onButton, d.onButton, QColor(0xFF, 0xFF, 0xFF), QColor(0x14, 0x14, 0x16)},
      {"accent", l.accent, d.accent, QColor(0x7E, 0x62, 0x29), QColor(0xD6, 0xC2, 0x9A)},
      {"scrim", l.scrim, d.scrim, QColor(0x17, 0x17, 0x1A, 82), QColor(0, 0, 0, 138)},
      {"shadow", l.shadow, d.shadow, QColor(0x17, 0x17, 0x1A, 26), QColor(0, 0, 0, 0)},
      {"course 0", l.courses[0], d.courses[0], QColor(0x3A, 0x6C, 0xC2), QColor(0x84, 0xB2, 0xEE)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.light, c.wantLight) << c.role;
    EXPECT_EQ(c.dark, c.wantDark) << c.role;
  }
  EXPECT_EQ(l.courses[9], l.textSoft);
  EXPECT_EQ(d.courses[9], d.textSoft);
}

TEST(AppColorsTest, CourseColourByNumberWrapsBothWays) {
  const AppColors& l = AppColors::light();
  for (const auto& [number, index] :
       {std::pair{13, 3}, {3, 3}, {10, 0}, {-1, 9}, {-10, 0}, {-13, 7}, {1000009, 9}}) {
    // The index is the remainder by 10, brought back above zero. In C++ -13 % 10 is -3, so 10 is
    // added to reach 7, while -10 must end at 0 and not at 10.
    EXPECT_EQ(l.course(number), l.courses[static_cast<std::size_t>(index)]) << number;
  }
}

TEST(SystemTypeTest, FaceAndLetterSpacingFollowTheSize) {
  struct Case {
    double size, tracking, spacing;
    const char* face;
  } cases[] = {
      {15, 0, -0.23, "Inter"},         {56, -1.6, -1.25, "Inter Display"},
      {40, 0, 0.35, "Inter Display"},  {39, 0, 0.4, "Inter Display"},
      {28, 0, 0.4, "Inter Display"},   {22, -0.3, -0.1, "Inter Display"},
      {20, 0, 0.3, "Inter Display"},   {19, 0, -0.43, "Inter"},
      {17, -0.2, -0.63, "Inter"},      {16, 0, -0.31, "Inter"},
      {14, 0, -0.15, "Inter"},         {13, 0, -0.08, "Inter"},
      {12, 0.2, 0.2, "Inter"},         {11, 0.1, 0.16, "Inter"},
  };
  for (const auto& c : cases) {
    // The spacing is the caller's tracking plus an amount that belongs to the size: at 56 that is
    // -1.6 + 0.35 = -1.25, at 17 it is -0.2 - 0.43 = -0.63. The face changes between 19 and 20.
    // The line height goes in as pixels and is kept as a ratio to the size, hence 1.5 throughout.
    const TextStyle s = SystemType::style(400, c.size, c.size * 1.5, c.tracking);
    // Sums of such decimals are not exact in binary, so a tiny difference is allowed.
    EXPECT_NEAR(s.letterSpacing, c.spacing, 1e-9) << c.size;
    EXPECT_EQ(s.family, QString(c.face)) << c.size;
    EXPECT_DOUBLE_EQ(s.height, 1.5) << c.size;
  }
}

TEST(SystemTypeTest, TheFacesAreLoadedFromTheirFiles) {
  loadAppFonts();
  for (const auto& [style, family] : {std::pair{SystemType::style(600, 15, 20, 0), "Inter"},
                                      {SystemType::style(700, 34, 41, -0.4), "Inter Display"}}) {
    // QFontInfo reports the face that was really matched, not the one asked for, so a font that
    // failed to load shows up here as another family. The faces must be loaded before this point.
    const QFontInfo info(style.font());
    EXPECT_EQ(info.family(), QString(family));
    EXPECT_EQ(info.weight(), style.weight) << family;
    EXPECT_EQ(info.pixelSize(), static_cast<int>(style.size)) << family;
  }
}

TEST(ThemeXTest, LayoutTurnsWideAtExactly780) {
  QWidget window;
  auto* child = new QWidget(&window);
  AppTheme::apply(&window, Brightness::Light);
  // The child has no layout and keeps its own small size, so the width that decides is the
  // window's.
  window.resize(779, 600);
  EXPECT_FALSE(ThemeX::wide(child));
  AppType narrow = ThemeX::ty(child);
  EXPECT_EQ(narrow.rowTitle().size, 17);
  EXPECT_DOUBLE_EQ(narrow.rowTitle().lineHeight(), 22);
  EXPECT_EQ(narrow.firstTitle().size, 20);
  // The first number is for a wide layout, the second for a narrow one: 44 at 779 and 36 at 780.
  EXPECT_EQ(ThemeX::m(child).of(36, 44), 44);

  window.resize(780, 600);
  EXPECT_TRUE(ThemeX::wide(child));
  AppType wide = ThemeX::ty(child);
  EXPECT_EQ(wide.rowTitle().size, 15);
  EXPECT_DOUBLE_EQ(wide.rowTitle().lineHeight(), 20);
  EXPECT_EQ(wide.firstTitle().size, wide.cardTitle().size);
  EXPECT_EQ(wide.firstTitle().weight, 700);
  EXPECT_EQ(ThemeX::m(child).of(36, 44), 36);
  EXPECT_EQ(wide.taskTitle().weight, 400);
  EXPECT_EQ(wide.taskTitle().size, 15);
  EXPECT_TRUE(wide.rowValue().tabular);
  EXPECT_FALSE(wide.rowTitle().tabular);
}

TEST(ThemeXTest, WidgetsReadTheLookOfTheTreeTheyAreIn) {
  QWidget root;
  auto* inner = new QWidget(new QWidget(&root));
  EXPECT_EQ(ThemeX::c(inner).background, AppColors::light().background) << "unthemed is light";
  // Going back and forth shows that applying a look again replaces the earlier mark in both
  // directions.
  for (const auto b : {Brightness::Dark, Brightness::Light, Brightness::Dark}) {
    AppTheme::apply(&root, b);
    const AppColors& want = b == Brightness::Dark ? AppColors::dark() : AppColors::light();
    EXPECT_EQ(ThemeX::c(inner).background, want.background);
    EXPECT_EQ(ThemeX::ty(inner).clock().color, want.text);
    EXPECT_EQ(ThemeX::t(inner).bodySmall.color, want.textSoft);
    EXPECT_EQ(inner->palette().color(QPalette::Window), want.background);
  }
}

// The nearest marked root wins, a widget moved out of a dark frame reads
// its new tree, and a root's marks go with it.
TEST(ThemeXTest, TheNearestMarkedRootHoldsAndMarksDieWithTheirRoot) {
  QWidget root;
  AppTheme::apply(&root, Brightness::Light);
  // Only the outer root gets a scale and the frame gets just a brightness, so the two marks have
  // to be looked up separately.
  AppTheme::setTextScale(&root, 1.2);
  auto* frame = new QWidget(&root);
  AppTheme::apply(frame, Brightness::Dark);
  auto* inner = new QWidget(frame);
  EXPECT_EQ(ThemeX::brightness(inner), Brightness::Dark);
  EXPECT_DOUBLE_EQ(ThemeX::textScale(inner), 1.2) << "the scale comes from further up";
  // This also takes inner out of the frame, so it survives when the loop below deletes that frame.
  inner->setParent(&root);
  EXPECT_EQ(ThemeX::brightness(inner), Brightness::Light);
  // An empty value removes the mark, and without one the scale is 1.
  AppTheme::setTextScale(&root, std::nullopt);
  EXPECT_DOUBLE_EQ(ThemeX::textScale(inner), 1);
  for (int k = 0; k < 50; ++k) {
    // New frames at the addresses of dead ones start unmarked.
    delete frame;
    frame = new QWidget(&root);
    EXPECT_EQ(ThemeX::brightness(frame), Brightness::Light) << k;
    // Marked again so that the next round has a mark that could linger. Fifty rounds make it
    // likely that an address is used twice.
    AppTheme::apply(frame, Brightness::Dark);
  }
}

TEST(AppThemeTest, StandardControlsTakeTheirShapeFromTheTheme) {
  QWidget root;
  root.setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(&root);
  auto* button = new QPushButton("Opnieuw");
  layout->addWidget(button);
  AppTheme::apply(&root, Brightness::Light);
  AppTheme::styleControl(button);
  root.show();
  EXPECT_GE(button->sizeHint().height(), 48);
  EXPECT_GE(button->sizeHint().width(), 64);
  // Grabs anew at each call, so it sees the look of that moment. Half the width and 3 from the top
  // is inside the fill, above the words and clear of the corners.
  auto fill = [&] {
    const QImage shot = button->grab().toImage();
    return shot.pixelColor(shot.width() / 2, 3);
  };
  EXPECT_EQ(fill(), AppColors::light().button) << "filled in the button colour";
  // styleControl is not called a second time: applying the look to the root has to reach the
  // button by itself.
  AppTheme::apply(&root, Brightness::Dark);
  EXPECT_EQ(fill(), AppColors::dark().button) << "restyled with the tree";
  const QImage page = root.grab().toImage();
  EXPECT_EQ(page.pixelColor(1, 1), AppColors::dark().background) << "the tree keeps its palette";
}

}  // namespace
}  // namespace vamsu::app
