#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "app/core/Future.h"
#include "app/ui/kit/KitWidget.h"

class QLineEdit;
class QPlainTextEdit;

namespace vamsu::app {

class SheetFrame;

// What a field asks of the keyboard. Without an on-screen keyboard these
// become input-method hints only.
enum class KeyboardKind { Decimal, Number, Email, Url };

struct TextOptions {
  bool autofocus = false;
  int lines = 1;
  std::function<void()> onSubmit{};
  std::optional<KeyboardKind> type{};
};

// The one text field of the sheets: the hint is its only label. One line,
// or `lines` lines growing to at most 8; Enter in a one-line field runs
// `onSubmit`. Returns a QLineEdit for one line, else a QPlainTextEdit.
QWidget* sheetText(const QString& hint, const QString& text, TextOptions options = {}, QWidget* parent = nullptr);
// The text of a field made by `sheetText`.
QString fieldText(const QWidget* field);

// Two views side by side sharing the width, 10 apart.
QWidget* sheetPair(QWidget* left, QWidget* right, QWidget* parent = nullptr);

// A small sheet that asks for one text: the trimmed text when saved, none
// when closed. A one-line sheet starts with its text selected and saves on
// Enter.
class TextSheet : public KitWidget {
  Q_OBJECT

 public:
  struct Settings {
    QString title;
    QString initial{};
    int lines = 1;
    bool numeric = false;
  };

  TextSheet(Settings settings, QWidget* parent);

  static Future<std::optional<QString>> show(QWidget* context, Settings settings);

  QWidget* field() const { return field_; }
  SheetFrame* frame() const { return frame_; }

 private:
  Future<Done> done();

  Settings settings_;
  QWidget* field_;
  SheetFrame* frame_;
};

}  // namespace vamsu::app
