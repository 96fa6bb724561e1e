#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

class Gap;

// What the card needs of the update check: whether it found a store at
// all, whether a newer version should show (never while focus runs), the
// page to open, and dismissing the version found. `changed` when any of
// these may have changed.
class UpdateView : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  virtual bool storeFound() const = 0;
  virtual bool visible(bool inFocus) const = 0;
  virtual QString page() const = 0;
  virtual void dismiss() = 0;

 signals:
  void changed();
};

// The card at the top of the overview that announces a newer version, with
// "Bijwerken" and a close control that dismisses that version.
class UpdateCard : public KitWidget {
  Q_OBJECT

 public:
  UpdateCard(UpdateView& check, QWidget* parent);

  // Opens the store's page; by default in the external browser.
  static std::function<void(const QString& url)>& openStore();
  // The update check the overview's card shows, given by its owner; none
  // until one is given, and then the overview shows no card.
  static UpdateView* updateCheck();
  static void setUpdateCheck(UpdateView* check);

 private:
  void fill();

  UpdateView& check_;
  QWidget* card_;
};

}  // namespace vamsu::app
