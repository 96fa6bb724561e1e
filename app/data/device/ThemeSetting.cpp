/*
 * Resolves the app's look from two sources: the choice kept in FileMemory and an optional override
 * for one run. themeChoiceOf parses both, load builds the object from them, and brightness and
 * themeMode read the outcome through effective(), so choose can change and store a choice while an
 * override still decides the look. The shared instance is either a borrowed pointer given to
 * setCurrent or a default owned here.
 */
#include "app/data/device/ThemeSetting.h"

#include "app/data/device/FileMemory.h"
#include "app/l10n/AppLocalizations.h"
#include "platform/json/Json.h"

namespace vamsu::app {
namespace {

constexpr const char* kKey = "weergave";

std::unique_ptr<ThemeSetting>& defaultSetting() {
  static std::unique_ptr<ThemeSetting> setting;
  return setting;
}

// Borrowed, not owned: whoever passes a setting to setCurrent must call it again with another
// setting or null before destroying that one.
ThemeSetting*& currentSetting() {
  static ThemeSetting* setting = nullptr;
  return setting;
}

}  // namespace

ThemeChoice themeChoiceOf(const std::optional<Json>& stored) {
  if (stored && stored->is_string()) {
    const auto& text = stored->get_ref<const std::string&>();
    if (text == "licht") return ThemeChoice::Light;
    if (text == "donker") return ThemeChoice::Dark;
  }
  return ThemeChoice::Auto;
}

QString themeChoiceLabel(ThemeChoice choice) {
  switch (choice) {
    case ThemeChoice::Auto: return tr4("Automatisch", "Automatic", "Automatique", "Automatisch");
    case ThemeChoice::Light: return tr4("Licht", "Light", "Clair", "Hell");
    case ThemeChoice::Dark: return tr4("Donker", "Dark", "Sombre", "Dunkel");
  }
  return {};
}

ThemeSetting::ThemeSetting(ThemeChoice choice, std::optional<ThemeChoice> forced,
                           FileMemory* memory, QObject* parent)
    : QObject(parent), choice_(choice), forced_(forced), memory_(memory) {}

std::unique_ptr<ThemeSetting> ThemeSetting::load(FileMemory& memory,
                                                 const std::optional<QString>& forced) {
  std::optional<Json> stored;
  try {
    stored = memory.read(kKey);
  } catch (...) {
    stored.reset();
  }
  std::optional<ThemeChoice> force;
  if (forced && !forced->isEmpty()) {
    // Wrapping the text as Json reuses the stored-value parser: "donker" forces Dark, while an
    // unknown word parses to Auto and leaves the stored choice in effect.
    const ThemeChoice f = themeChoiceOf(Json(forced->toStdString()));
    if (f != ThemeChoice::Auto) force = f;
  }
  return std::make_unique<ThemeSetting>(themeChoiceOf(stored), force, &memory);
}

ThemeSetting& ThemeSetting::current() {
  if (currentSetting()) return *currentSetting();
  if (!defaultSetting()) defaultSetting() = std::make_unique<ThemeSetting>();
  return *defaultSetting();
}

void ThemeSetting::setCurrent(ThemeSetting* setting) {
  currentSetting() = setting;
  // This destroys the previous default, so a reference that current() returned to it earlier must
  // not be kept across this call.
  if (!setting) defaultSetting() = std::make_unique<ThemeSetting>();
}

Brightness ThemeSetting::brightness(Brightness platform) const {
  switch (effective()) {
    case ThemeChoice::Light: return Brightness::Light;
    case ThemeChoice::Dark: return Brightness::Dark;
    case ThemeChoice::Auto: break;
  }
  return platform;
}

ThemeMode ThemeSetting::themeMode() const {
  switch (effective()) {
    case ThemeChoice::Light: return ThemeMode::Light;
    case ThemeChoice::Dark: return ThemeMode::Dark;
    case ThemeChoice::Auto: break;
  }
  return ThemeMode::System;
}

void ThemeSetting::choose(ThemeChoice choice, std::function<void()> done) {
  // The comparison is with the user's own choice, not the effective look: with Light forced over a
  // stored Dark, choosing Light still stores it.
  if (choice == choice_) {
    if (done) done();
    return;
  }
  choice_ = choice;
  emit changed();
  if (!memory_) {
    if (done) done();
    return;
  }
  std::optional<Json> value;
  if (choice == ThemeChoice::Dark) value = Json("donker");
  if (choice == ThemeChoice::Light) value = Json("licht");
  memory_->write(kKey, std::move(value), std::move(done));
}

}  // namespace vamsu::app
