/*
 * Presents a widget to assistive technology as a single node. `mark`, `hide` and `setChecked`
 * leave their facts on the widget as dynamic properties, and a factory registered with Qt reads
 * them when it is asked for the widget's interface. The role is fixed when a node is made, while
 * the hidden and checked states are read at each query, so only a change of role needs a new node.
 */
#include "app/ui/kit/KitAccess.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace vamsu::app::KitAccess {
namespace {

constexpr const char* kRole = "vamsuAccessRole";
constexpr const char* kChecked = "vamsuAccessChecked";
constexpr const char* kHidden = "vamsuAccessHidden";

class KitNode : public QAccessibleWidget {
 public:
  KitNode(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

  // The element is one node: what it is built from stays unannounced.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    // Screen readers skip what is not showing; the widget itself still is.
    if (widget()->property(kHidden).toBool()) s.invisible = true;
    // An unset property gives an invalid QVariant, so a widget becomes checkable with the first
    // `setChecked`, whether that passes true or false.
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
  // Hidden is asked before the role, so it wins on a widget that was also marked. The null for an
  // unmarked widget leaves it to Qt's usual interface.
  if (widget->property(kHidden).toBool()) return new KitNode(widget, QAccessible::NoRole);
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

void installFactory() {
  static const bool installed = [] {
    QAccessible::installFactory(factory);
    return true;
  }();
  (void)installed;
}

// A node made before the mark (a name set earlier makes one) would keep the
// plain widget's role.
void dropStaleNode(QWidget* widget, QAccessible::Role wanted) {
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget)) {
    if (made->role() != wanted) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  }
}

}  // namespace

void mark(QWidget* widget, Role role, const QString& name) {
  installFactory();
  // The role must be set before `dropStaleNode`: its query may itself make a node through
  // `factory`, which reads the role from this property.
  widget->setProperty(kRole, static_cast<int>(qtRole(role)));
  dropStaleNode(widget, qtRole(role));
  widget->setAccessibleName(name);
}

void hide(QWidget* widget) {
  installFactory();
  widget->setProperty(kHidden, true);
  dropStaleNode(widget, QAccessible::NoRole);
  widget->setAccessibleName(QString());
}

void setChecked(QWidget* widget, bool checked) { widget->setProperty(kChecked, checked); }

}  // namespace vamsu::app::KitAccess
