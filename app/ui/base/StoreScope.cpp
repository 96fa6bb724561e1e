#include "app/ui/base/StoreScope.h"

#include <QWidget>

#include <stdexcept>

#include "app/data/store/folders/DocFolders.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"

namespace vamsu::app {

StoreScope::StoreScope(AppStore& store, QWidget* host) : QObject(host), store_(&store) {
  setObjectName(QStringLiteral("storeScope"));
}

const StoreScope* StoreScope::search(const QWidget* context) {
  for (const QWidget* w = context; w; w = w->parentWidget()) {
    if (auto* scope = w->findChild<StoreScope*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (scope->store_) return scope;
    }
  }
  return nullptr;
}

const StoreScope* StoreScope::around(const QWidget* context) {
  if (const StoreScope* scope = search(context)) return scope;
  throw std::logic_error("The store was asked for outside every StoreScope");
}

template <>
AppStore& StoreScope::part<AppStore>() const {
  return *store_;
}
template <>
StudyTables& StoreScope::part<StudyTables>() const {
  return *store_;
}
template <>
StudyEditor& StoreScope::part<StudyEditor>() const {
  return store_->editor();
}
template <>
StoreSettings& StoreScope::part<StoreSettings>() const {
  return store_->settings();
}
template <>
StudyFigures& StoreScope::part<StudyFigures>() const {
  return store_->figures();
}
template <>
FocusControl& StoreScope::part<FocusControl>() const {
  return store_->focus();
}
template <>
FocusChoice& StoreScope::part<FocusChoice>() const {
  return store_->choice();
}
template <>
FocusTicker& StoreScope::part<FocusTicker>() const {
  return store_->ticker();
}
template <>
FocusLockCalls& StoreScope::part<FocusLockCalls>() const {
  return store_->lockCalls();
}
template <>
LockBridge& StoreScope::part<LockBridge>() const {
  return store_->lockBridge();
}
template <>
OtherDevices& StoreScope::part<OtherDevices>() const {
  return store_->devices();
}

template <>
ParentMode& StoreScope::part<ParentMode>() const {
  return store_->parentMode();
}

template <>
DocFolders& StoreScope::part<DocFolders>() const {
  return store_->folders();
}

AppStore* StoreScope::find(const QWidget* context) {
  const StoreScope* scope = search(context);
  return scope ? scope->store_.data() : nullptr;
}

AppStore& StoreScope::read(const QWidget* context) { return *around(context)->store_; }

Clock& StoreScope::clock(const QWidget* context) { return read(context).clock(); }

TimerSource& StoreScope::timers(const QWidget* context) { return read(context).timers(); }

TimerSource& StoreScope::timersOr(const QWidget* context) {
  if (AppStore* store = find(context)) return store->timers();
  return TimerSource::system();
}

void StoreScope::follow(QWidget* context, std::initializer_list<Signal> changes, std::function<void()> update) {
  const StoreScope* scope = around(context);
  for (const Signal& signal : changes) signal.link_(*scope, context, update);
}

}  // namespace vamsu::app
