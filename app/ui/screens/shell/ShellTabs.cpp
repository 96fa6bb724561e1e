/*
 * Holds the shell's tab rules as plain functions without widgets: which tabs each form has, and
 * which one a start switch, key press or swipe selects. Ids and positions are different numbers,
 * because some lists skip ids. positionOf goes from id to position, while keyAsk and swipeTarget
 * work out a position and give back the id found there.
 */
#include "app/ui/screens/shell/ShellTabs.h"

#include <Qt>

#include <cmath>

#include <QStringList>

#include "app/l10n/AppLocalizations.h"

namespace vamsu::app::shell {

std::vector<Tab> phoneTabs(bool focusOnly) {
  if (focusOnly) {
    return {{kOverview, tr4("Overzicht", "Overview", "Aperçu", "Übersicht"), AppIcons::merk},
            {kFocus, tr4("Focus", "Focus", "Focus", "Fokus"), AppIcons::focus},
            {kSettings, tr4("Instellingen", "Settings", "Réglages", "Einstellungen"), AppIcons::gear}};
  }
  return {{0, QStringLiteral("Studie"), AppIcons::studie},
          {1, QStringLiteral("Vakken"), AppIcons::vakken},
          {2, QStringLiteral("Focus"), AppIcons::focus},
          {3, QStringLiteral("Voortgang"), AppIcons::voortgang},
          {4, QStringLiteral("Instellingen"), AppIcons::gear}};
}

std::vector<Tab> sideTabs(bool focusOnly) {
  if (focusOnly) return {{kOverview, tr4("Overzicht", "Overview", "Aperçu", "Übersicht"), AppIcons::merk}};
  // Focus, id 2, is left out here, so Voortgang has id 3 but position 2.
  return {{0, QStringLiteral("Studie"), AppIcons::studie},
          {1, QStringLiteral("Vakken"), AppIcons::vakken},
          {3, QStringLiteral("Voortgang"), AppIcons::voortgang}};
}

int startTabOf(std::optional<int> value) {
  if (!value) return kOverview;
  switch (*value) {
    case 0: return 1;
    case 2:
    case 3:
    case 4: return *value;
    // This takes in 1 as well as numbers outside the range, such as 7.
    default: return kOverview;
  }
}

int positionOf(const std::vector<Tab>& tabs, int id) {
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    if (tabs[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

KeyAsk keyAsk(const KeyPress& press, bool shellInFront, const std::vector<Tab>& sideTabs) {
  if (press.repeat || !shellInFront) return {};
  if (!press.control || press.shift || press.alt || press.meta) return {};
  switch (press.key) {
    case Qt::Key_F: return {KeyAsk::Kind::Search};
    case Qt::Key_N: return {KeyAsk::Kind::NewTask};
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3: {
      // The key codes of 1 to 3 follow each other, so the difference is the position. In the study
      // form 3 gives position 2 and so id 3; in the focus form, with one side tab, 2 and 3 do
      // nothing.
      const int position = press.key - Qt::Key_1;
      if (position >= static_cast<int>(sideTabs.size())) return {};
      return {KeyAsk::Kind::Tab, sideTabs[static_cast<std::size_t>(position)].id};
    }
    default: return {};
  }
}

std::optional<int> swipeTarget(double velocity, bool pagePushed, const std::vector<Tab>& tabs, int selected) {
  if (std::abs(velocity) < 300 || pagePushed) return std::nullopt;
  const int at = positionOf(tabs, selected);
  // A positive velocity goes to the previous tab, a negative one to the next. With ids 0, 2, 4 and
  // 2 selected, -500 moves from position 1 to 2 and returns id 4; from there another -500 gives
  // position 3 and so none.
  const int target = velocity >= 0 ? at - 1 : at + 1;
  if (target < 0 || target >= static_cast<int>(tabs.size())) return std::nullopt;
  return tabs[static_cast<std::size_t>(target)].id;
}

std::optional<Task> startTaskOf(const std::vector<Task>& tasks, const QString& text) {
  for (const Task& task : tasks) {
    // The match is case-sensitive, and the order of `tasks` decides between several matches.
    if (task.title.startsWith(text)) return task;
  }
  return std::nullopt;
}

std::optional<Course> goalCourseOf(const std::vector<Course>& courses) {
  if (courses.empty()) return std::nullopt;
  for (const Course& course : courses) {
    // A course without a goal counts as 0, so it is passed over like one whose goal is 0.
    if (course.weeklyGoal.value_or(0) > 0) return course;
  }
  return courses.front();
}

bool isTouchSheetScene(const QString& name) {
  static const QStringList names = {
      QStringLiteral("intikken-vraag"), QStringLiteral("zonder-tikpunt"), QStringLiteral("streng-vraag"),
      QStringLiteral("apps"),           QStringLiteral("tikpunten"),      QStringLiteral("intikken-vraag-leeg"),
      QStringLiteral("tikken"),         QStringLiteral("tikken-tijd"),    QStringLiteral("vast-vraag")};
  return names.contains(name);
}

}  // namespace vamsu::app::shell
