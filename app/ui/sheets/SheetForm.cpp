#include "app/ui/sheets/SheetForm.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <any>

#include "app/ui/base/RootNavigator.h"
#include "app/ui/sheets/SheetFrame.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

Qt::InputMethodHints hintsOf(const TextOptions& options) {
  if (!options.type) return options.lines > 1 ? Qt::ImhMultiLine : Qt::ImhNone;
  // A given kind turns off the sentence capital.
  Qt::InputMethodHints hints = Qt::ImhNoAutoUppercase;
  switch (*options.type) {
    case KeyboardKind::Decimal: return hints | Qt::ImhFormattedNumbersOnly;
    case KeyboardKind::Number: return hints | Qt::ImhDigitsOnly;
    case KeyboardKind::Email: return hints | Qt::ImhEmailCharactersOnly;
    case KeyboardKind::Url: return hints | Qt::ImhUrlCharactersOnly;
  }
  return hints;
}

// A field of several lines that starts at `lines` and grows with its text
// to at most 8.
class GrowingText : public QPlainTextEdit {
 public:
  GrowingText(int lines, QWidget* parent) : QPlainTextEdit(parent), lines_(lines) {
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChanged, this, [this] { updateGeometry(); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override {
    const int shown = std::clamp(document()->lineCount(), lines_, 8);
    const QMargins m = contentsMargins();
    const int height = fontMetrics().lineSpacing() * shown + m.top() + m.bottom() +
                       static_cast<int>(2 * document()->documentMargin()) + 4;
    return {QPlainTextEdit::sizeHint().width(), height};
  }
  QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

 private:
  int lines_;
};

}  // namespace

QWidget* sheetText(const QString& hint, const QString& text, TextOptions options, QWidget* parent) {
  QWidget* field = nullptr;
  if (options.lines <= 1) {
    auto* line = new QLineEdit(text, parent);
    line->setPlaceholderText(hint);
    if (options.onSubmit) QObject::connect(line, &QLineEdit::returnPressed, line, options.onSubmit);
    field = line;
  } else {
    auto* area = new GrowingText(options.lines, parent);
    area->setPlaceholderText(hint);
    area->setPlainText(text);
    field = area;
  }
  field->setAccessibleName(hint);
  field->setInputMethodHints(hintsOf(options));
  AppTheme::styleControl(field);
  if (options.autofocus) {
    // Once the field is on screen inside its route.
    QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
  }
  return field;
}

QString fieldText(const QWidget* field) {
  if (const auto* line = qobject_cast<const QLineEdit*>(field)) return line->text();
  if (const auto* area = qobject_cast<const QPlainTextEdit*>(field)) return area->toPlainText();
  return {};
}

QWidget* sheetPair(QWidget* left, QWidget* right, QWidget* parent) {
  auto* pair = new QWidget(parent);
  auto* row = new QHBoxLayout(pair);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  row->addWidget(left, 1);
  row->addWidget(right, 1);
  return pair;
}

TextSheet::TextSheet(Settings settings, QWidget* parent) : KitWidget(parent), settings_(std::move(settings)) {
  setObjectName(QStringLiteral("textSheet"));
  TextOptions options;
  options.autofocus = true;
  options.lines = settings_.lines;
  if (settings_.numeric) options.type = KeyboardKind::Decimal;
  if (settings_.lines == 1) options.onSubmit = [this] { frame_->saveFromControl(); };
  field_ = sheetText(settings_.title, settings_.initial, options, this);
  // Typing replaces the whole text of a one-line sheet.
  if (auto* line = qobject_cast<QLineEdit*>(field_)) line->selectAll();

  SheetFrame::Settings frame;
  frame.title = settings_.title;
  frame.children = {field_};
  frame.onSave = [this] { return done(); };
  frame.closable = true;
  frame_ = new SheetFrame(std::move(frame), this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame_);
}

Future<Done> TextSheet::done() {
  if (Route* route = Route::of(this)) route->pop(std::any(fieldText(field_).trimmed()));
  return vamsu::app::done();
}

Future<std::optional<QString>> TextSheet::show(QWidget* context, Settings settings) {
  return showAppSheet<QString>(context, [settings](QWidget* parent) { return new TextSheet(settings, parent); });
}

}  // namespace vamsu::app
