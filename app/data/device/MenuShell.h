#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace vamsu::app {

// What the shell tells the menu bar: its tab titles, the selected one,
// whether the shell is in front and which of its commands can act, with the
// actions the bar's commands run.
// A model is never changed in place; the shell publishes a new one.
struct MenuShell {
  std::vector<QString> tabbladen;
  int gekozen = -1;
  bool schil = false;
  // Whether the shell's form has the search and the new task; the focus
  // form has neither.
  bool kanZoek = true;
  bool kanTaak = true;
  std::function<void(int position)> onTab;
  std::function<void(const QString& command)> onAction;
};

// Holds the shell's current menu model (none without a shell) and runs the
// menu bar's commands through it, only while the shell is in front.
class MenuBarSync : public QObject {
  Q_OBJECT

 public:
  static MenuBarSync& instance();

  static std::shared_ptr<const MenuShell> shell() { return instance().shell_; }
  static void setShell(std::shared_ptr<const MenuShell> model);

  // The host's "tab" command: a position within the titles.
  static void tab(int position);
  // The host's "menu" command: a command by name.
  static void menu(const QString& command);
  // Shows or hides the executable's floating panel ("zweef"); nobody waits
  // for an answer.
  static void toggleFloating();

 signals:
  void shellChanged();

 private:
  MenuBarSync() = default;
  std::shared_ptr<const MenuShell> shell_;
};

}  // namespace vamsu::app
