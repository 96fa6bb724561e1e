#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "platform/json/JsonFwd.h"

namespace vamsu::host {

// What the floating panel shows, fed by the menu bar channel's "toon"
// whether the panel is on screen or not, so a panel shown later starts with
// the latest state.
class FloatingFocus : public QObject {
  Q_OBJECT

 public:
  QString clock = QStringLiteral("00:00");
  QString course = QStringLiteral("Algemeen");
  std::optional<QColor> color;
  double progress = 0;
  bool paused = false;
  QString line;
  bool elsewhere = false;
  bool running = false;
  bool canStart = false;
  bool canStop = false;
  QColor card = QColor::fromRgbF(0.118f, 0.114f, 0.106f);
  QColor text = QColor::fromRgbF(0.933f, 0.922f, 0.890f);
  QColor faint = QColor::fromRgbF(0.584f, 0.569f, 0.537f);
  QColor edge = QColor::fromRgbF(0.188f, 0.180f, 0.169f);
  QColor track = QColor::fromRgbF(0.165f, 0.161f, 0.149f);
  QColor accent = QColor::fromRgbF(0.933f, 0.922f, 0.890f);
  QColor onAccent = QColor::fromRgbF(0.078f, 0.078f, 0.086f);

  std::function<void()> onStart = [] {};
  std::function<void()> onStop = [] {};
  std::function<void()> onClose = [] {};
  std::function<void()> onOpen = [] {};

  // Applies the keys of one "toon"; a key that is missing or of another kind
  // keeps or resets its field.
  void update(const Json& map);

  // An app colour number 0xAARRGGBB as an opaque colour; its alpha byte is
  // ignored. 0 and anything that is not a number are no colour.
  static std::optional<QColor> colorOf(const Json& value);

  // The arc's share of the ring: the progress while running, else none,
  // held to 0…1.
  double arc() const;
  // The small line under the clock.
  QString label() const;

 signals:
  void changed();
};

}  // namespace vamsu::host
