#pragma once

#include "app/ui/support/UpdateCard.h"

namespace vamsu::app {

class AppUpdate;

// The update card's view of the app's update check.
class AppUpdateView final : public UpdateView {
  Q_OBJECT

 public:
  AppUpdateView(AppUpdate& update, QObject* parent = nullptr);

  bool storeFound() const override;
  bool visible(bool inFocus) const override;
  QString page() const override;
  void dismiss() override;

 private:
  AppUpdate& update_;
};

}  // namespace vamsu::app
