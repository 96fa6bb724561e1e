#pragma once

#include <QString>

#include <cstdint>

#include "app/core/Future.h"

class QWidget;

namespace vamsu::app::touch {

// What the emergency stop and the bypass notice need of parent mode, which
// implements and installs it: whether strikes are mailed to the parent, the
// parent's code asked on a page over the app, and a strike reported.
// Without it no code is asked and nothing is mailed.
class TouchParent {
 public:
  virtual ~TouchParent() = default;
  virtual bool mailsStrikes() const = 0;
  // True at once when no code is set; else whether the right code was
  // entered (false when the page was closed).
  virtual Future<bool> askParentCode(QWidget* context) = 0;
  virtual void reportStrike(const QString& kind, std::int64_t atMillis, const QString& device,
                            const QString& language) = 0;

  static TouchParent* instance();
  static void setInstance(TouchParent* parent);
};

}  // namespace vamsu::app::touch
