#pragma once

#include <QTest>

#include <gtest/gtest.h>

#include <QPushButton>

#include <functional>
#include <set>
#include <string>

#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/kit/SnackBar.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/root/VamsuApp.h"
#include "app/ui/sheets/SheetFrame.h"
#include "platform/json/Json.h"
#include "tests/support/ScreenHarness.h"

namespace vamsu::app::sheettest {

// A programme with two courses, as most sheets are tried on.
inline Json twoCourses() {
  return Json{{"programs", {Json{{"id", "p"}, {"name", "Studie"}, {"sort", 1}}}},
              {"courses",
               {Json{{"id", "c1"}, {"name", "Wiskunde"}, {"sort", 10}, {"color", 2}},
                Json{{"id", "c2"}, {"name", "Biologie"}, {"sort", 20}, {"color", 3}}}}};
}

// A tap on the element's pressable part.
inline void tap(QWidget* widget) {
  ASSERT_TRUE(widget);
  QWidget* press = qobject_cast<Pressable*>(widget);
  if (!press) press = widget->findChild<Pressable*>();
  if (!press) press = widget;
  QTest::mouseClick(press, Qt::LeftButton, {}, press->rect().center());
}

inline Route* topRoute(testing::ScreenHarness& screen) {
  RootNavigator* navigator = RootNavigator::find(screen.place());
  return navigator ? navigator->top() : nullptr;
}

// The sheet of a kind on the top route; none when another is on top.
template <typename Sheet>
Sheet* topSheet(testing::ScreenHarness& screen) {
  Route* route = topRoute(screen);
  if (!route || !route->content()) return nullptr;
  if (auto* sheet = qobject_cast<Sheet*>(route->content())) return sheet;
  return route->content()->findChild<Sheet*>();
}

inline void save(SheetFrame* frame) {
  ASSERT_TRUE(frame);
  ASSERT_TRUE(frame->saveButton());
  tap(frame->saveButton()->pressable());
}

// The stored row of a table with an id.
inline Json storedRow(testing::ScreenHarness& screen, const std::string& table, const std::string& id) {
  const Json stored = screen.folder.stored();
  for (const Json& row : stored[table]) {
    if (row["id"] == id) return row;
  }
  return nullptr;
}

// The columns in which two rows differ.
inline std::set<std::string> changedColumns(const Json& before, const Json& after) {
  std::set<std::string> changed;
  for (const auto& [column, value] : after.items()) {
    if (!before.contains(column) || before[column] != value) changed.insert(column);
  }
  for (const auto& [column, value] : before.items()) {
    if (!after.contains(column)) changed.insert(column);
  }
  return changed;
}


// A label on the top route shows the text.
inline bool routeShows(testing::ScreenHarness& screen, const QString& text) {
  Route* route = topRoute(screen);
  if (!route) return false;
  for (const auto* label : route->findChildren<KitLabel*>()) {
    if (label->text() == text) return true;
  }
  return false;
}

// Presses the element of the top route that carries the word (the actions
// of a confirmation).
inline void pressWord(testing::ScreenHarness& screen, const QString& word) {
  Route* route = topRoute(screen);
  ASSERT_TRUE(route);
  for (auto* press : route->findChildren<Pressable*>()) {
    const auto* label = press->findChild<KitLabel*>();
    if (label && label->text() == word) {
      tap(press);
      screen.settle();
      return;
    }
  }
  FAIL() << "no " << word.toStdString();
}

// Deletes a row through its sheet's delete link: the sheet closes at once,
// the removal notice offers "Herstel", which brings the row back whole.
inline void expectDeletedAndRestored(testing::ScreenHarness& screen, const std::string& table,
                                     const std::function<void()>& open) {
  const Json row = screen.folder.stored()[table][0];
  open();
  screen.settle();
  Route* route = topRoute(screen);
  ASSERT_TRUE(route) << table;
  auto* frame = route->findChild<SheetFrame*>();
  ASSERT_TRUE(frame && frame->deleteButton()) << table;
  tap(frame->deleteButton());
  EXPECT_EQ(topRoute(screen), nullptr) << table;
  screen.settle();
  EXPECT_TRUE(screen.folder.stored()[table].empty()) << table;
  SnackBar* bar = screen.root().snackBars().current();
  ASSERT_TRUE(bar) << table;
  EXPECT_EQ(bar->text(), QStringLiteral("Verwijderd"));
  ASSERT_TRUE(bar->actionButton());
  EXPECT_EQ(bar->actionButton()->text(), QStringLiteral("Herstel"));
  QTest::mouseClick(bar->actionButton(), Qt::LeftButton);
  screen.settle();
  const Json back = screen.folder.stored()[table];
  ASSERT_EQ(back.size(), 1u) << table;
  for (const char* column : {"id", "created_at", "title", "name"}) {
    EXPECT_EQ(back[0].value(column, Json()), row.value(column, Json())) << table << " " << column;
  }
}

}  // namespace vamsu::app::sheettest
