#include "app/ui/sheets/SheetForm.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <any>

#include "app/ui/base/RootNavigator.h"
#include "app/ui/kit/KitText.h"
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

// A one-line field whose hint is set smaller to fit the field before it is
// cut, as a kit label's text is (an example address at a large text scale);
// Qt's own hint is kept where it fits.
class HintedLine : public QLineEdit {
 public:
  HintedLine(const QString& text, const QString& hint, QWidget* parent) : QLineEdit(text, parent), hint_(hint) {
    setPlaceholderText(hint_);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLineEdit::resizeEvent(event);
    follow();
  }
  void changeEvent(QEvent* event) override {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) follow();
  }
  void paintEvent(QPaintEvent* event) override {
    QLineEdit::paintEvent(event);
    if (!placeholderText().isEmpty() || !text().isEmpty() || hint_.isEmpty()) return;
    const QRect room = hintRoom();
    const QFontMetricsF whole(font());
    QFont smaller = font();
    // Down to the smallest share of its size a label's text is set at.
    const double share =
        std::max(KitText::kFitFloor, room.width() / std::max(1.0, whole.horizontalAdvance(hint_)));
    if (smaller.pointSizeF() > 0) {
      smaller.setPointSizeF(smaller.pointSizeF() * share);
    } else {
      smaller.setPixelSize(std::max(1, int(smaller.pixelSize() * share)));
    }
    QPainter p(this);
    p.setFont(smaller);
    p.setPen(palette().placeholderText().color());
    p.drawText(room, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(smaller).elidedText(hint_, Qt::ElideRight, room.width()));
  }

 private:
  QRect hintRoom() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    // Qt keeps two pixels of its own beside the text.
    return style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins())
        .adjusted(2, 0, -2, 0);
  }
  // Qt draws the hint while it fits; past that it is drawn here, smaller.
  void follow() {
    const bool fits = QFontMetricsF(font()).horizontalAdvance(hint_) <= hintRoom().width();
    if (fits == !placeholderText().isEmpty()) return;
    setPlaceholderText(fits ? hint_ : QString());
  }

  QString hint_;
};

}  // namespace

QWidget* sheetText(const QString& hint, const QString& text, TextOptions options, QWidget* parent) {
  QWidget* field = nullptr;
  if (options.lines <= 1) {
    auto* line = new HintedLine(text, hint, parent);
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
