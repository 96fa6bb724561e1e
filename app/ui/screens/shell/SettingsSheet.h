#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {
class FocusLengths;
struct ZuveziState;
}  // namespace vamsu::app

namespace vamsu::app::shell {

// What the settings reach of touching, the locked apps, routines and parent
// mode; each subsystem's own code installs its part. A row whose action is
// missing opens nothing; without the parent-mode part no code is set.
struct SettingsLinks {
  std::function<QString(const FocusLengths&)> tikkenLabel;
  std::function<void(QWidget* context)> openTikken;
  std::function<std::pair<QString, KitColor>(const ZuveziState&)> appsLabel;
  std::function<void(QWidget* context, std::function<void()> close)> openApps;
  std::function<bool(const ZuveziState&)> routinesShown;
  std::function<QString(const ZuveziState&)> routinesLabel;
  std::function<void(QWidget* context)> openRoutines;
  std::function<bool()> parentCodeSet;
  std::function<bool()> parentUnlocked;
  std::function<QWidget*(QWidget* parent)> parentLocked;
  std::function<void(QWidget* context)> parentModeTapped;
};
void setSettingsLinks(SettingsLinks links);
const SettingsLinks& settingsLinks();

// The one list of settings: the settings tab's page (rows as cards) or a
// sheet (plain rows). While parent mode holds the settings only its lock
// screen shows.
class SettingsSheet : public KitWidget {
  Q_OBJECT

 public:
  enum class Form { Embedded, Sheet };
  SettingsSheet(Form form, QWidget* parent = nullptr);

  Form form() const { return form_; }
  // The row of its number (1..9), shown or not.
  QWidget* row(int number) const;

 private:
  void fill();
  void build();
  void close();
  void closeThen(std::function<void(QWidget* context)> open);
  QWidget* makeRow(int number, QWidget* parent);

  Form form_;
  bool locked_ = false;
  QWidget* content_ = nullptr;
  std::vector<QWidget*> rows_;
  std::vector<std::function<void()>> rowTaps_;
};

// The appearance sheet over the app.
void openAppearance(QWidget* context);

// The privacy dialog; the chosen page opens in the browser.
void openPrivacy(QWidget* context);

// Opens a page of the product site in the browser, under the language's
// path unless Dutch.
void openSite(const QString& path);
// How links leave the app: the desktop's browser unless one is set (tests).
void setLinkOpener(std::function<void(const QUrl&)> opener);

}  // namespace vamsu::app::shell
