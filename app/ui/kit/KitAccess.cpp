#include "app/ui/kit/KitAccess.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace vamsu::app::KitAccess {
namespace {

constexpr const char* kRole = "vamsuAccessRole";
constexpr const char* kChecked = "vamsuAccessChecked";

class KitNode : public QAccessibleWidget {
 public:
  KitNode(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

  // The element is one node: what it is built from stays unannounced.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    const QVariant checked = widget()->property(kChecked);
    if (checked.isValid()) {
      s.checkable = true;
      s.checked = checked.toBool();
    }
    return s;
  }
};

QAccessibleInterface* factory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  const QVariant role = widget->property(kRole);
  if (!role.isValid()) return nullptr;
  return new KitNode(widget, static_cast<QAccessible::Role>(role.toInt()));
}

QAccessible::Role qtRole(Role role) {
  switch (role) {
    case Role::Button:
      return QAccessible::Button;
    case Role::CheckBox:
      return QAccessible::CheckBox;
    case Role::Heading:
      return QAccessible::Heading;
    case Role::Image:
      return QAccessible::Graphic;
  }
  return QAccessible::Client;
}

}  // namespace

void mark(QWidget* widget, Role role, const QString& name) {
  static const bool installed = [] {
    QAccessible::installFactory(factory);
    return true;
  }();
  (void)installed;
  widget->setProperty(kRole, static_cast<int>(qtRole(role)));
  // A node made before the mark (a name set earlier makes one) would keep
  // the plain widget's role.
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget)) {
    if (made->role() != qtRole(role)) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  }
  widget->setAccessibleName(name);
}

void setChecked(QWidget* widget, bool checked) { widget->setProperty(kChecked, checked); }

}  // namespace vamsu::app::KitAccess
