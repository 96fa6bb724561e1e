#include "app/ui/screens/shell/ShellDialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app::shell {

Future<std::any> showDialog(QWidget* context, const DialogSpec& spec) {
  Route* route = RootNavigator::of(context)->push(
      Route::Kind::Dialog,
      [&spec](QWidget* parent) {
        auto* box = new QWidget(parent);
        box->setObjectName(spec.name.isEmpty() ? QStringLiteral("dialog") : spec.name);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(24, 22, 16, 12);
        column->setSpacing(14);
        column->addWidget(new KitLabel(spec.title, [](const QWidget* w) { return ThemeX::ty(w).cardTitle(); }, 0, box));
        if (!spec.text.isEmpty()) {
          column->addWidget(new KitLabel(spec.text, [](const QWidget* w) { return ThemeX::t(w).bodyMedium; }, 0, box));
        }
        if (spec.body) column->addWidget(spec.body(box));
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        for (const DialogButton& button : spec.buttons) {
          auto* label = new KitLabel(button.label, [color = button.color](const QWidget* w) {
            return ThemeX::ty(w).button().withColor(ThemeX::c(w).*color);
          });
          auto* pad = new QWidget;
          auto* padding = new QHBoxLayout(pad);
          padding->setContentsMargins(12, 10, 12, 10);
          padding->addWidget(label);
          label->setParent(pad);
          auto* press = new Pressable(pad, nullptr, box);
          press->setObjectName(button.key);
          press->setOnTap([press, answer = button.answer] {
            if (Route* r = Route::of(press)) r->pop(answer);
          });
          KitAccess::mark(press, KitAccess::Role::Button, button.label);
          row->addWidget(press);
        }
        column->addLayout(row);
        return box;
      },
      spec.dismissible, 420);
  return route->result();
}

}  // namespace vamsu::app::shell
