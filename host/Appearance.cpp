/*
 * Decides between a light and a dark look and applies it to a window. The choice travels as an
 * optional word, "licht" or "donker", taken from the environment or else from the settings file.
 * One path resolves that word, with the system's own darkness as fallback, to a Look and its
 * background colour; the other turns the word straight into a window palette. On both paths a
 * missing or unknown word means following the system.
 */
#include "host/Appearance.h"

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QWidget>

#include "platform/files/FileSystem.h"
#include "platform/json/SmallJson.h"
#include "platform/paths/AppPaths.h"

namespace vamsu::host {
namespace {

QPalette darkPalette() {
  QPalette p;
  const QColor window(20, 20, 22), base(32, 32, 35), text(236, 234, 229), mid(60, 60, 64);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, window);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, base);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::ToolTipBase, base);
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, QColor(140, 140, 146));
  p.setColor(QPalette::Mid, mid);
  p.setColor(QPalette::Highlight, QColor(90, 120, 200));
  p.setColor(QPalette::HighlightedText, Qt::white);
  // setColor without a group writes the active, inactive and disabled groups alike, so these two
  // come after the general Text and ButtonText or they would be overwritten.
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(110, 110, 116));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(110, 110, 116));
  return p;
}

QPalette lightPalette() {
  QPalette p;
  const QColor window(243, 241, 236), text(24, 24, 27);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, Qt::white);
  p.setColor(QPalette::AlternateBase, window);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, QColor(250, 249, 246));
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::ToolTipBase, Qt::white);
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, QColor(130, 130, 136));
  return p;
}

// A variable that is set but empty counts as unset.
QString settingsFolder(const QProcessEnvironment& env) {
  const QString demo = env.value(QStringLiteral("VAMSU_DATA"));
  if (!demo.isEmpty()) return demo;
  return AppPaths::applicationSupport();
}

}  // namespace

// Only the two known words in the environment override the file; another value there is ignored.
// The file's string is returned unchecked, so callers must cope with any text.
std::optional<QString> storedLook(const QProcessEnvironment& env) {
  const QString forced = env.value(QStringLiteral("VAMSU_THEMA"));
  if (forced == QLatin1String("licht") || forced == QLatin1String("donker")) return forced;

  // Read before the window shows: a FIFO or a device in the file's place
  // must not hold it back, nor a file far beyond any settings fill memory.
  std::optional<Json> root;
  try {
    root = parseSmallJson(FileSystem::real().read(QDir(settingsFolder(env)).filePath(QStringLiteral("apparaat.json")),
                                                  FileSystem::kMaxSettingsBytes));
  } catch (const FileError&) {
    return std::nullopt;
  }
  if (!root || !root->is_object()) return std::nullopt;
  auto it = root->find("weergave");
  // A number or null under the key counts as no choice, just like a missing key.
  if (it == root->end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

Look effectiveLook(const std::optional<QString>& stored, bool systemDark) {
  if (stored == QLatin1String("licht")) return Look::Light;
  if (stored == QLatin1String("donker")) return Look::Dark;
  return systemDark ? Look::Dark : Look::Light;
}

// These repeat the Window colours of darkPalette and lightPalette; change them together, or
// background and palette drift apart.
QColor backgroundFor(Look look) {
  return look == Look::Dark ? QColor(20, 20, 22) : QColor(243, 241, 236);
}

void showLook(QWidget* window, const std::optional<QString>& stored) {
  if (stored == QLatin1String("licht")) {
    window->setPalette(lightPalette());
  } else if (stored == QLatin1String("donker")) {
    window->setPalette(darkPalette());
  } else {
    // An empty palette sets no role: the window inherits the system's again.
    window->setPalette(QPalette());
  }
}

// Lightness runs from 0 to 255, the mean of the largest and smallest channel: (20, 20, 22) gives
// 21, dark. It reads the application's palette, which showLook leaves alone because it sets only
// the window's.
bool systemIsDark() { return QApplication::palette().color(QPalette::Window).lightness() < 128; }

}  // namespace vamsu::host
