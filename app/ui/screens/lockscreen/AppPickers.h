#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "app/data/lockmodel/ZuveziResults.h"
#include "app/ui/kit/KitWidget.h"

class QLineEdit;
class QVBoxLayout;

namespace vamsu::app {

class CheckRing;
class KitLabel;
class SheetFrame;
class Wrap;

// The computer's installed apps to choose from: it answers the chosen ids
// (when saved) through its route.
class SlotAppsSheet : public KitWidget {
  Q_OBJECT

 public:
  explicit SlotAppsSheet(bool sitesFollow, QWidget* parent = nullptr);

  // Id to name of the installed apps, as last loaded, for the whole run.
  static std::map<QString, QString>& names();

  bool loading() const { return !apps_; }
  const std::set<QString>& chosen() const { return chosen_; }
  SheetFrame* frame() const { return frame_; }
  QLineEdit* search() const { return search_; }

 private:
  void loaded(std::set<QString> chosen, std::vector<SlotApp> apps);
  void toggle(const QString& id);
  void fill();

  bool sitesFollow_;
  std::optional<std::vector<SlotApp>> apps_;
  std::set<QString> chosen_;
  SheetFrame* frame_;
  QWidget* spinner_;
  QLineEdit* search_;
  QVBoxLayout* rows_;
  std::map<QString, QWidget*> rowOf_;
  std::map<QString, CheckRing*> ringOf_;
};

// The websites to lock: own domains and the preset groups. It answers the
// chosen domains in order (when saved) through its route.
class MacSitesSheet : public KitWidget {
  Q_OBJECT

 public:
  explicit MacSitesSheet(QWidget* parent = nullptr);

  static std::optional<QString> domain(const QString& text);

  bool loading() const { return !chosen_; }
  QStringList chosenSorted() const;
  SheetFrame* frame() const { return frame_; }
  QLineEdit* field() const { return field_; }
  std::optional<QString> error() const { return error_; }

 private:
  void add();
  void toggle(const QString& site);
  void toggleGroup(int index);
  void fill();

  std::optional<std::set<QString>> chosen_;
  std::optional<QString> error_;
  SheetFrame* frame_;
  QWidget* spinner_;
  QWidget* content_;
  QVBoxLayout* ownBox_;
  Wrap* ownChips_ = nullptr;
  QLineEdit* field_;
  KitLabel* errorLine_;
  std::vector<QWidget*> groupButtons_;
  std::map<QString, QWidget*> chipOf_;
};

}  // namespace vamsu::app
