/*
 * Builds the sheet as three stacked parts (title row, scrolling form, bottom bar) and runs its
 * actions one at a time. A tap on save goes through `saveFromControl` and `save` to `run`, which
 * sets the busy state, clears the old error, waits for the action and then moves any error text of
 * the store into the error line. `setBusy` and `showText` are where the controls are brought in
 * line with `busy_` and `error_`. The frames also register themselves in one static list, so the
 * static calls can find the frame on top without being given one.
 */
#include "app/ui/sheets/SheetFrame.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "app/core/Bound.h"
#include "app/data/AppError.h"
#include "app/data/store/StudyTables.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/kit/AppIcon.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/kit/ScrollColumn.h"
#include "app/ui/base/PhoneFrame.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

// Parts whose height depends on their width, such as wrapped text, are asked at this width; for
// the others the width plays no role and the size hint counts.
int partHeight(const QWidget* part, int width) {
  return part->hasHeightForWidth() ? part->heightForWidth(width) : part->sizeHint().height();
}

QWidget* space(int height) {
  auto* gap = new QWidget;
  gap->setFixedHeight(height);
  return gap;
}

}  // namespace

// Every live frame, oldest first, because the constructor appends; `looked` relies on that order.
// The list is made on first use.
std::vector<QPointer<SheetFrame>>& SheetFrame::open() {
  static std::vector<QPointer<SheetFrame>> frames;
  return frames;
}

SheetFrame::SheetFrame(Settings settings, QWidget* parent) : KitWidget(parent), settings_(std::move(settings)) {
  setObjectName(QStringLiteral("sheetFrame"));
  open().emplace_back(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // Title row.
  header_ = new QWidget(this);
  auto* header = new QHBoxLayout(header_);
  header->setContentsMargins(22, 18, 14, 6);
  header->setSpacing(0);
  auto* title = new KitLabel(settings_.title, [](const QWidget* w) { return ThemeX::t(w).titleLarge; }, 0, header_);
  title->setObjectName(QStringLiteral("sheetTitle"));
  KitAccess::mark(title, KitAccess::Role::Heading, settings_.title);
  header->addWidget(title, 1, Qt::AlignVCenter);
  if (settings_.closable) {
    auto* cross = new QWidget;
    auto* crossLayout = new QHBoxLayout(cross);
    crossLayout->setContentsMargins(14, 14, 14, 14);
    crossLayout->addWidget(new AppIcon(AppIcons::close, 20, cross, role(&AppColors::textSecondary)));
    // The route is looked up at the tap and not here, as the frame need not be inside a route
    // while it is being built.
    closeButton_ = new Pressable(cross, [this] {
      if (Route* route = Route::of(this)) route->pop();
    }, header_);
    closeButton_->setObjectName(QStringLiteral("sheetClose"));
    const QString close = tr4("Sluit", "Close", "Fermer", "Schließen");
    closeButton_->setToolTip(close);
    KitAccess::mark(closeButton_, KitAccess::Role::Button, close);
    header->addWidget(closeButton_, 0, Qt::AlignVCenter);
  } else {
    // Keeps the title row as high as one with a cross, which takes 14 + 20 + 14 = 48.
    header->addWidget(space(48));
  }
  layout->addWidget(header_);

  // The form.
  auto* column = new QWidget;
  auto* form = new QVBoxLayout(column);
  form->setContentsMargins(22, 8, 22, 8);
  form->setSpacing(0);
  for (std::size_t i = 0; i < settings_.children.size(); ++i) {
    // Gaps go between children only: three children get two gaps of 14. Each gap is a widget of
    // its own, so it stays when the child below it is hidden.
    if (i > 0) form->addWidget(space(14));
    form->addWidget(settings_.children[i]);
  }
  if (settings_.onDelete) {
    form->addWidget(space(6));
    auto* word = new KitLabel(tr4("Verwijder", "Delete", "Supprimer", "Löschen"), [this](const QWidget* w) {
      QColor bad = ThemeX::c(w).bad;
      // Read again each time the style is asked for, so the word fades and recovers with `busy_`
      // once it is repainted.
      if (busy_) bad.setAlphaF(0.38);
      return ThemeX::ty(w).button().withColor(bad);
    });
    word->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    deleteButton_ = new Pressable(word, [this] { deleteTapped(); }, column);
    deleteButton_->setObjectName(QStringLiteral("sheetDelete"));
    KitAccess::mark(deleteButton_, KitAccess::Role::Button, word->text());
    form->addWidget(deleteButton_, 0, Qt::AlignLeft);
  }
  form->addStretch(1);
  body_ = new ScrollColumn(column, this);
  layout->addWidget(body_, 1);

  // The bottom: the error line, the save button and the footer.
  auto* bottom = new QWidget(this);
  bottomPart_ = bottom;
  bottom_ = new QVBoxLayout(bottom);
  bottom_->setSpacing(0);
  errorLine_ = new KitLabel(QString(), [](const QWidget* w) { return ThemeX::ty(w).meta().withColor(ThemeX::c(w).warn); },
                            0, bottom);
  errorLine_->setObjectName(QStringLiteral("sheetError"));
  errorLine_->hide();
  bottom_->addWidget(errorLine_);
  // The gap, the button and the footer are added only along with a save action; the other methods
  // therefore check `errorGap_` and `saveButton_` for null.
  if (settings_.onSave) {
    errorGap_ = space(10);
    errorGap_->hide();
    bottom_->addWidget(errorGap_);
    saveButton_ = new PrimaryButton(settings_.saveLabel.value_or(tr4("Bewaar", "Save", "Enregistrer", "Speichern")),
                                    nullptr, PrimaryButton::Options{.fullWidth = true}, bottom);
    saveButton_->setObjectName(QStringLiteral("sheetSave"));
    bottom_->addWidget(saveButton_);
    if (settings_.footer) {
      bottom_->addWidget(space(14));
      bottom_->addWidget(settings_.footer);
    }
  }
  layout->addWidget(bottom);
  // The save button was made without a handler and gets it here; the bottom margins are first set
  // by the call after it.
  setBusy(false);
  themeChanged();
}

// While this destructor runs, a QPointer to the frame is not yet null, so the frame's own entry
// has to be matched by address.
SheetFrame::~SheetFrame() {
  auto& frames = open();
  frames.erase(std::remove_if(frames.begin(), frames.end(),
                              [this](const QPointer<SheetFrame>& f) { return f.isNull() || f.data() == this; }),
               frames.end());
}

// The height is measured at the current width, so it goes stale when the width changes and
// `resizeEvent` has to announce that. The cast holds because the constructor puts nothing but a
// ScrollColumn in `body_`.
QSize SheetFrame::sizeHint() const {
  const int w = width();
  const int height = partHeight(header_, w) + static_cast<const ScrollColumn*>(body_)->preferredHeight(w) +
                     partHeight(bottomPart_, w);
  return {std::max(w, 280), height};
}

// A zero minimum lets a layout make the frame lower than its content; the body then gives up the
// room.
QSize SheetFrame::minimumSizeHint() const { return {0, 0}; }

void SheetFrame::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  // What it asks for depends on its width.
  if (event->size().width() != event->oldSize().width()) updateGeometry();
}

// Also called by `showText`, because without a save button the top margin depends on the error: 6
// with one, 0 without. The bottom margin adds the safe inset: an inset of 34 gives 52 above a
// screen edge with a save button and 48 without.
void SheetFrame::themeChanged() {
  const int inset = PhoneFrame::safeInsets(this).bottom();
  if (settings_.onSave) {
    bottom_->setContentsMargins(22, 10, 22, inset + 18);
  } else {
    bottom_->setContentsMargins(22, error_ ? 6 : 0, 22, inset + 14);
  }
  KitWidget::themeChanged();
}

bool SheetFrame::onTop() const {
  const Route* route = Route::of(this);
  return !route || route->current();
}

// Works out the handlers anew on each call, even when `busy` stays the same; `setSaveDisabled`
// uses that to apply its flag. An empty handler means that a tap does nothing.
void SheetFrame::setBusy(bool busy) {
  busy_ = busy;
  if (saveButton_) {
    const bool can = !busy_ && !settings_.saveDisabled;
    saveButton_->setOnTap(can ? std::function<void()>([this] { saveFromControl(); }) : std::function<void()>());
  }
  if (deleteButton_) {
    deleteButton_->setOnTap(busy_ ? std::function<void()>() : std::function<void()>([this] { deleteTapped(); }));
    deleteButton_->setEnabled(!busy_);
    // The label's colour depends on `busy_`, which the label cannot notice by itself.
    deleteButton_->child()->update();
  }
}

void SheetFrame::setSaveLabel(const QString& label) {
  settings_.saveLabel = label;
  if (saveButton_) saveButton_->setLabel(label);
}

void SheetFrame::setSaveDisabled(bool disabled) {
  settings_.saveDisabled = disabled;
  setBusy(busy_);
}

// The callback runs directly and not through `run`, so it sets no busy state. Nothing may follow
// the call here, since the callback may close the sheet.
void SheetFrame::deleteTapped() {
  if (busy_ || !onTop() || !settings_.onDelete) return;
  settings_.onDelete();
}

void SheetFrame::showText(std::optional<QString> text) {
  error_ = std::move(text);
  errorLine_->setText(error_.value_or(QString()));
  errorLine_->setAccessibleName(error_.value_or(QString()));
  errorLine_->setVisible(error_.has_value());
  if (errorGap_) errorGap_->setVisible(error_.has_value());
  themeChanged();
  if (error_) {
    // A live region: assistive technology reads a new error out.
    QAccessibleEvent alert(errorLine_, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
  }
}

// The caller gets a completed future when nothing was run, the same as after a successful save.
Future<Done> SheetFrame::save() {
  if (!settings_.onSave || settings_.saveDisabled) return done();
  return run(settings_.onSave);
}

void SheetFrame::saveFromControl() {
  save().listen(this, [this](const Done*, std::exception_ptr failure) {
    if (!failure) return;
    // Nobody above the button takes a failure: it ends in the error line,
    // with the store's text when the store gave one.
    if (!error_) showText(errors::generic());
  });
}

Future<Done> SheetFrame::run(const Action& action) {
  // A second tap during an action ends here: its action is dropped, not queued.
  if (busy_ || !onTop()) return done();
  setBusy(true);
  showText(std::nullopt);
  Future<Done> outcome;
  // An action that throws before it returns a future is turned into a failed one, so the busy
  // state is lifted along the same path.
  try {
    outcome = action();
  } catch (...) {
    outcome = Future<Done>::failed(std::current_exception());
  }
  // The outcome settles whether or not the frame or the store is still
  // there; each takes its part only while it is.
  StudyTables* store = StoreScope::find<StudyTables>(this);
  auto take = bound(
      store,
      [store] {
        std::optional<QString> taken = store->error();
        // Taking the text empties the store's error, so a later action does not pick up this one
        // again.
        if (taken) store->setError(std::nullopt);
        return taken;
      },
      std::optional<QString>());
  auto show = bound(this, [this](const std::optional<QString>& taken) {
    setBusy(false);
    // A text shown while the action ran stays unless the store has a
    // newer one.
    if (taken) showText(taken);
  });
  Future<Done> next;
  outcome.listen([take, show, next](const Done*, std::exception_ptr failure) mutable {
    // The frame settles first: whoever waits on `next` finds `busy()` false and the error line
    // filled, and may start another action at once.
    show(take());
    if (failure) {
      next.fail(failure);
    } else {
      next.complete(Done{});
    }
  });
  return next;
}

// Walks from the newest frame back. With sheet B opened over sheet A, B is found; when a route
// without a frame covers both, there is none.
SheetFrame* SheetFrame::looked() {
  const auto& frames = open();
  for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
    SheetFrame* frame = it->data();
    if (!frame) continue;
    if (!frame->onTop()) continue;
    return frame;
  }
  return nullptr;
}

bool SheetFrame::showError(const QString& text) {
  SheetFrame* frame = looked();
  if (!frame) return false;
  frame->showText(text);
  return true;
}

void SheetFrame::clearError() {
  SheetFrame* frame = looked();
  if (frame && frame->error_) frame->showText(std::nullopt);
}

}  // namespace vamsu::app
