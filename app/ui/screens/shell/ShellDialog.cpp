/*
 * Turns a DialogSpec into a dialog route and hands back the route's result as a future. The title,
 * text and optional body go into a scrolling column, and the buttons into a row that stays below
 * it. A tap on a button finds the route around it and pops that route with the button's answer,
 * which is how the value reaches the caller.
 */
#include "app/ui/screens/shell/ShellDialog.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "app/ui/kit/DialogButtons.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/KitWidget.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/kit/ScrollColumn.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app::shell {
namespace {

// The dialog measures itself at its own width: as tall as its texts and
// buttons, but its texts shrink and scroll above the buttons when the
// route has less room (a large text scale on a phone).
class DialogBox : public KitWidget {
 public:
  explicit DialogBox(QWidget* parent) : KitWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    texts_ = new ScrollColumn(new QWidget, this);
    // Only the texts have a stretch factor, so spare height goes to them and the button row keeps
    // to its own size.
    layout->addWidget(texts_, 1);
    buttons_ = new DialogButtons(QMargins(24, 14, 16, 12), 0, this);
    layout->addWidget(buttons_);
  }

  // The column of the title, the text and the body; the row of buttons.
  QWidget* texts() const { return texts_->widget(); }
  DialogButtons* buttons() const { return buttons_; }

  // Height follows width through sizeHint() and updateGeometry() here, not through Qt's
  // height-for-width path.
  bool hasHeightForWidth() const override { return false; }
  // The floor of 280 applies only to the width it reports; both heights are measured at the
  // current width. At 420 wide it asks for 420 and the heights of both parts at 420.
  QSize sizeHint() const override {
    const int w = width();
    return {std::max(w, 280), texts_->preferredHeight(w) + buttons_->heightForWidth(w)};
  }
  // A zero minimum lets the route make the box shorter than its hint, which is what sets the texts
  // scrolling.
  QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    KitWidget::resizeEvent(event);
    // What it asks for depends on its width.
    if (event->size().width() != event->oldSize().width()) updateGeometry();
  }

 private:
  ScrollColumn* texts_;
  DialogButtons* buttons_;
};

}  // namespace

Future<std::any> showDialog(QWidget* context, const DialogSpec& spec) {
  Route* route = RootNavigator::of(context)->push(
      Route::Kind::Dialog,
      [&spec](QWidget* parent) {
        auto* box = new DialogBox(parent);
        box->setObjectName(spec.name.isEmpty() ? QStringLiteral("dialog") : spec.name);
        QWidget* texts = box->texts();
        auto* column = new QVBoxLayout(texts);
        column->setContentsMargins(24, 22, 16, 0);
        column->setSpacing(14);
        column->addWidget(
            new KitLabel(spec.title, [](const QWidget* w) { return ThemeX::ty(w).cardTitle(); }, 0, texts));
        if (!spec.text.isEmpty()) {
          column->addWidget(
              new KitLabel(spec.text, [](const QWidget* w) { return ThemeX::t(w).bodyMedium; }, 0, texts));
        }
        if (spec.body) column->addWidget(spec.body(texts));

        DialogButtons* buttons = box->buttons();
        for (const DialogButton& button : spec.buttons) {
          auto* label = new KitLabel(
              button.label,
              [color = button.color](const QWidget* w) { return ThemeX::ty(w).button().withColor(ThemeX::c(w).*color); },
              2);
          label->setAlignment(Qt::AlignRight);
          // The padding belongs to the pressed child, so the margin around the label is part of
          // the button.
          auto* pad = new QWidget;
          auto* padding = new QHBoxLayout(pad);
          padding->setContentsMargins(12, 10, 12, 10);
          padding->addWidget(label);
          label->setParent(pad);
          auto* press = new Pressable(pad, nullptr, buttons);
          press->setObjectName(button.key);
          // The answer is copied into the handler because the spec is only borrowed and may be
          // gone by the time of the tap. The route is looked up at the tap, and without one
          // nothing happens.
          press->setOnTap([press, answer = button.answer] {
            if (Route* r = Route::of(press)) r->pop(answer);
          });
          KitAccess::mark(press, KitAccess::Role::Button, button.label);
          buttons->add(press);
        }
        return box;
      },
      spec.dismissible, 420);
  return route->result();
}

}  // namespace vamsu::app::shell
