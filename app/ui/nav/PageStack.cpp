#include "app/ui/nav/PageStack.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace vamsu::app {
namespace {

std::vector<PageStack*>& stacks() {
  static std::vector<PageStack*> all;
  return all;
}

}  // namespace

PageStack::PageStack(QWidget* first, QWidget* parent) : QStackedWidget(parent) {
  setObjectName(QStringLiteral("pageStack"));
  addWidget(first);
  stacks().push_back(this);
}

PageStack::~PageStack() {
  auto& all = stacks();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

QWidget* PageStack::push(const std::function<QWidget*(QWidget* parent)>& build) {
  QWidget* page = build(this);
  addWidget(page);
  setCurrentWidget(page);
  page->setFocus();
  emit changed();
  return page;
}

void PageStack::pop() {
  if (!canPop()) return;
  QWidget* page = widget(count() - 1);
  // The page may be the one whose back button asked for this. It stays
  // under the stack until it goes, so what it holds still finds the theme
  // and the store while it waits.
  removeWidget(page);
  page->hide();
  page->deleteLater();
  setCurrentIndex(count() - 1);
  emit changed();
}

bool PageStack::popToFirst() {
  if (!canPop()) return false;
  while (canPop()) pop();
  return true;
}

bool PageStack::focusNextPrevChild(bool next) {
  QWidget* page = currentWidget();
  QWidget* focus = QApplication::focusWidget();
  if (!page || !focus || !page->isAncestorOf(focus)) return QStackedWidget::focusNextPrevChild(next);
  // The page's fields in the order Tab visits them.
  std::vector<QWidget*> fields;
  for (QWidget* w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain()) {
    if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(page) && w->isEnabled()) {
      fields.push_back(w);
    }
  }
  QWidget* from = focus->focusProxy() ? focus->focusProxy() : focus;
  const auto at = std::find(fields.begin(), fields.end(), from);
  if (at == fields.end()) {
    if (!fields.empty()) fields.front()->setFocus(Qt::TabFocusReason);
    return true;
  }
  const auto index = at - fields.begin();
  const auto to = next ? index + 1 : index - 1;
  // At an edge the focus stays where it is.
  if (to < 0 || to >= static_cast<std::ptrdiff_t>(fields.size())) return true;
  fields[static_cast<std::size_t>(to)]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

PageStack* PageStack::onScreen() { return stacks().empty() ? nullptr : stacks().back(); }

PageStack* PageStack::of(const QWidget* context) {
  for (const QWidget* w = context; w; w = w->parentWidget()) {
    if (auto* stack = qobject_cast<PageStack*>(w->parentWidget())) {
      if (w != stack->widget(0)) return stack;
    }
  }
  return nullptr;
}

}  // namespace vamsu::app
