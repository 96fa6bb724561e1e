#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <utility>

#include "app/core/Future.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

class SettingRow;

using LockAnswer = std::optional<ZuveziState>;

// The whole choice of apps and websites: the app picker, then the website
// picker; answers the lock state the choice left (the unchanged one when
// the app picker was closed without saving).
Future<LockAnswer> pickLockApps(QWidget* context);
// Asks for the lock's permission.
Future<LockAnswer> allowLock(QWidget* context);

// The settings row's value: a colour (none for the plain one) and a text.
std::pair<QString, KitColor> appsRowLabel(QWidget* context, const ZuveziState& state);
// The settings row's action; `close` closes the list when it is a sheet.
void openAppsRow(QWidget* context, std::function<void()> close);

// What the user has chosen and what is locked now, with the way to the
// pickers, and the browsers where chosen websites stay open.
class AppsSheet : public KitWidget {
  Q_OBJECT

 public:
  explicit AppsSheet(QWidget* parent = nullptr);

  // The apps row's value and its colour as shown.
  QString value() const { return value_; }

 private:
  void fill();
  void pick();

  bool pickedHere_ = false;
  QWidget* body_;
  QWidget* held_ = nullptr;
  QWidget* allow_ = nullptr;
  QWidget* rows_ = nullptr;
  QWidget* browsers_ = nullptr;
  QString value_;
};

}  // namespace vamsu::app
