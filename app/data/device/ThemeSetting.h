#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "platform/json/JsonFwd.h"

namespace vamsu::app {

class FileMemory;

enum class Brightness { Light, Dark };

// The user's appearance choice, in this order.
enum class ThemeChoice { Auto, Light, Dark };

// "licht" is light, "donker" dark, anything else (none included) automatic.
ThemeChoice themeChoiceOf(const std::optional<Json>& stored);

// The choice's name in the current language.
QString themeChoiceLabel(ThemeChoice choice);

// How the app container follows the look: fixed light, fixed dark, or the
// system's.
enum class ThemeMode { Light, Dark, System };

// The appearance setting: the user's choice, stored as "weergave" in the
// device settings so the executable can open its window in the right look,
// and a look that VAMSU_THEMA forces for one run without touching the
// stored choice.
class ThemeSetting : public QObject {
  Q_OBJECT

 public:
  explicit ThemeSetting(ThemeChoice choice = ThemeChoice::Auto,
                        std::optional<ThemeChoice> forced = std::nullopt,
                        FileMemory* memory = nullptr, QObject* parent = nullptr);

  // Reads "weergave" (an unreadable file counts as none) and the forced
  // value ("licht" or "donker"; anything else forces nothing).
  static std::unique_ptr<ThemeSetting> load(FileMemory& memory,
                                            const std::optional<QString>& forced);

  // The app-wide setting that settings screens read: a default (automatic,
  // nothing forced, nothing stored) until a root makes its own current.
  static ThemeSetting& current();
  // Makes a setting current; none puts a fresh default back.
  static void setCurrent(ThemeSetting* setting);

  ThemeChoice choice() const { return choice_; }
  std::optional<ThemeChoice> forced() const { return forced_; }
  FileMemory* memory() const { return memory_; }

  // The look in effect: the forced one when present, else the choice.
  ThemeChoice effective() const { return forced_.value_or(choice_); }
  Brightness brightness(Brightness platform) const;
  ThemeMode themeMode() const;

  // Changes the choice, notifies at once, then stores it ("donker", "licht",
  // or no key for automatic). Choosing the current choice does nothing.
  // `done` runs once the write has finished, or at once when nothing is
  // written.
  void choose(ThemeChoice choice, std::function<void()> done = nullptr);

 signals:
  void changed();

 private:
  ThemeChoice choice_;
  std::optional<ThemeChoice> forced_;
  FileMemory* memory_;
};

}  // namespace vamsu::app
