/*
 * Answers which store a widget belongs to by walking up from it to the nearest widget that hosts a
 * scope, then hands out that store's parts by type. Scopes enter one process-wide table when built
 * and leave it when destroyed, and the lookups here all go through `search`, which answers null,
 * or `around`, which throws. The table has no lock, so scopes and lookups belong on the UI thread.
 */
#include "app/ui/base/StoreScope.h"

#include <QHash>
#include <QWidget>

#include <stdexcept>

#include "platform/time/TimerSource.h"

namespace vamsu::app {

namespace {

// The scopes by the widget each stands on. A search asks this at each of a
// widget's parents in turn; looking through every parent's children
// instead cost each tree of the overview, on every frame it moves, half
// the UI thread's time.
QHash<const QWidget*, const StoreScope*>& hosts() {
  static QHash<const QWidget*, const StoreScope*> scopes;
  return scopes;
}

}  // namespace

StoreScope::StoreScope(StoreParts& parts, QWidget* host)
    : QObject(host), host_(host), parts_(&parts), tables_(&parts.tables()) {
  setObjectName(QStringLiteral("storeScope"));
  // A second scope on the same host replaces the first in the table.
  hosts().insert(host_, this);
}

StoreScope::~StoreScope() {
  const auto it = hosts().constFind(host_);
  // Erases the entry only while it is still this scope's own: had a later scope taken over the
  // host, the older one's death would otherwise unregister it. `host_` serves only as a key here
  // and is not dereferenced.
  if (it != hosts().cend() && *it == this) hosts().erase(it);
}

const StoreScope* StoreScope::search(const QWidget* context) {
  const auto& scopes = hosts();
  // Starts at `context` itself, so the host finds its own scope; a null `context` finds none.
  for (const QWidget* w = context; w; w = w->parentWidget()) {
    const auto it = scopes.constFind(w);
    // `parts_` is a bare pointer, so this check has to come before its use. A scope whose tables
    // are gone is passed over and the walk goes on to an outer one.
    if (it != scopes.cend() && (*it)->tables_) return *it;
  }
  return nullptr;
}

const StoreScope* StoreScope::around(const QWidget* context) {
  if (const StoreScope* scope = search(context)) return scope;
  throw std::logic_error("The store was asked for outside every StoreScope");
}

template <>
StudyTables* StoreScope::partOf<StudyTables>() const {
  return &parts_->tables();
}
template <>
StudyEditor* StoreScope::partOf<StudyEditor>() const {
  return &parts_->editor();
}
template <>
StoreSettings* StoreScope::partOf<StoreSettings>() const {
  return &parts_->settings();
}
template <>
StudyFigures* StoreScope::partOf<StudyFigures>() const {
  return &parts_->figures();
}
template <>
FocusControl* StoreScope::partOf<FocusControl>() const {
  return &parts_->focus();
}
template <>
FocusChoice* StoreScope::partOf<FocusChoice>() const {
  return &parts_->choice();
}
template <>
FocusLengths* StoreScope::partOf<FocusLengths>() const {
  return &parts_->lengths();
}
template <>
FocusTicker* StoreScope::partOf<FocusTicker>() const {
  return &parts_->ticker();
}
template <>
FocusLockCalls* StoreScope::partOf<FocusLockCalls>() const {
  return &parts_->lockCalls();
}
template <>
LockBridge* StoreScope::partOf<LockBridge>() const {
  return &parts_->lockBridge();
}
template <>
TagSwitch* StoreScope::partOf<TagSwitch>() const {
  return &parts_->tagSwitch();
}
template <>
OtherDevices* StoreScope::partOf<OtherDevices>() const {
  return &parts_->devices();
}
template <>
ParentMode* StoreScope::partOf<ParentMode>() const {
  return &parts_->parentMode();
}
template <>
DocFolders* StoreScope::partOf<DocFolders>() const {
  return &parts_->folders();
}
template <>
DndSync* StoreScope::partOf<DndSync>() const {
  // Already a pointer, handed on as it is: on null `part` throws and `find` answers none.
  return parts_->dndSync();
}
template <>
PostbusSync* StoreScope::partOf<PostbusSync>() const {
  return parts_->postbus();
}

StudyTables* StoreScope::find(const QWidget* context) { return find<StudyTables>(context); }

StudyTables& StoreScope::read(const QWidget* context) { return read<StudyTables>(context); }

Clock& StoreScope::clock(const QWidget* context) { return around(context)->parts_->clock(); }

TimerSource& StoreScope::timers(const QWidget* context) { return around(context)->parts_->timers(); }

TimerSource& StoreScope::timersOr(const QWidget* context) {
  if (const StoreScope* scope = search(context)) return scope->parts_->timers();
  return TimerSource::system();
}

Clock& StoreScope::clockOr(const QWidget* context) {
  if (const StoreScope* scope = search(context)) return scope->parts_->clock();
  return Clock::system();
}

void StoreScope::follow(QWidget* context, std::initializer_list<Signal> changes, std::function<void()> update) {
  const StoreScope* scope = around(context);
  // Each signal finds its part now and keeps its own copy of `update`, so the widget must already
  // sit under a scope when it calls this.
  for (const Signal& signal : changes) signal.link_(*scope, context, update);
}

}  // namespace vamsu::app
