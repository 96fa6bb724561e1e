#pragma once

#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

// The place at the top of the focus overview for a reminder to link the
// study folder. It follows the study and asks the backend each time, and
// shows nothing and takes no room: the backend never asks for a link here.
class DataLinkLine : public KitWidget {
  Q_OBJECT

 public:
  explicit DataLinkLine(QWidget* parent = nullptr);
  // The backend's last answer.
  bool remind() const { return remind_; }
  QSize sizeHint() const override { return {0, 0}; }

 private:
  void fill();
  bool remind_ = false;
};

}  // namespace vamsu::app
