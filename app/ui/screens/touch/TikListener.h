#pragma once

#include <QWidget>

#include <functional>

namespace vamsu::app::touch {

// Listens, for as long as the shell lives, to the touches the lock core
// reports and to the touch kept since the app was launched or last came
// back, and routes each through the touch moment; a taken touch shows the
// focus page. Nothing under the test marker. Invisible.
class TikListener : public QWidget {
  Q_OBJECT

 public:
  TikListener(QWidget* parent, std::function<void()> toFocus);

 private:
  void fetch();
  std::function<void()> toFocus_;
};

}  // namespace vamsu::app::touch
