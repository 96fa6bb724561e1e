#pragma once

#include <QObject>

#include "app/data/lockmodel/ZuveziTap.h"

namespace vamsu::app {

// The touches the lock core reports with "tik", one process-wide object
// (`Zuvezi::taps`) that lives as long as the process. Every listener
// connected when a touch is delivered gets it.
class ZuveziTaps : public QObject {
  Q_OBJECT

 public:
  // App's handler of calls from the executable on the lock channel: "tik"
  // with a map is a touch, read and delivered in a later turn of the event
  // loop; other methods, arguments that are no map and touches that cannot
  // be read are ignored. Every call is answered with null.
  void handle(const std::string& method, const Json& arguments);

 signals:
  void tapped(const vamsu::app::ZuveziTap& tap);

 private:
  friend class Zuvezi;
  ZuveziTaps() = default;
};

}  // namespace vamsu::app
