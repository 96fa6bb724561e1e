#pragma once

// What the course page's and the study chart's screen tests share: a small
// study, and pointer events sent straight to a widget.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <string>
#include <vector>

#include "app/ui/kit/KitText.h"
#include "platform/json/Json.h"

namespace vamsu::app::chart_tests {

inline Json row(const std::string& id, const std::string& course, const std::string& at, int minutes) {
  return Json{{"id", id}, {"course_id", course}, {"started_at", at}, {"minutes", minutes}, {"session_id", "s" + id}};
}

inline Json studyWith(Json course, Json rows = Json::array()) {
  return Json{{"programs", {Json{{"id", "p"}, {"name", "Studie"}, {"sort", 1}}}},
              {"courses", {course}},
              {"study_sessions", rows}};
}

inline Json activity(Json extra = Json::object()) {
  Json c{{"id", "a"}, {"name", "Piano"}, {"sort", 1}, {"color", 2}};
  for (auto& [k, v] : extra.items()) c[k] = v;
  return c;
}

template <typename T>
T* named(const QWidget* root, const char* name) {
  return root->findChild<T*>(QString::fromLatin1(name));
}

// Pointer events straight to the chart: the window system would add a
// hover move before each press at a new spot.
inline void pointer(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &event);
}
inline void hover(QWidget* w, QPoint at) { pointer(w, QEvent::MouseMove, at, Qt::NoButton); }
inline void tap(QWidget* w, QPoint at) {
  pointer(w, QEvent::MouseButtonPress, at, Qt::LeftButton);
  pointer(w, QEvent::MouseButtonRelease, at, Qt::NoButton);
}
inline void drag(QWidget* w, QPoint from, std::vector<QPoint> path) {
  pointer(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
  for (QPoint p : path) pointer(w, QEvent::MouseMove, p, Qt::LeftButton);
  pointer(w, QEvent::MouseButtonRelease, path.back(), Qt::NoButton);
}

inline bool shown(const QWidget* root, const char* name) {
  const QWidget* w = named<QWidget>(root, name);
  return w && w->isVisibleTo(root);
}

inline QString textOf(const QWidget* root, const char* name) {
  const KitLabel* l = named<KitLabel>(root, name);
  return l ? l->text() : QString();
}

}  // namespace vamsu::app::chart_tests
