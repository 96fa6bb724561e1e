/*
 * Shows a load failure as one content widget that is thrown away and built again whenever the
 * message or busy state changes. The retry's progress is kept in the view itself, so it outlasts
 * such a rebuild. A click starts the retry, and its future, settled either way, frees the button
 * again.
 */
#include "app/ui/root/LoadErrorView.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/Bound.h"
#include "app/data/AppError.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/kit/ProgressRing.h"
#include "app/ui/kit/ThemedLabel.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

QString LoadErrorView::retryText() { return tr4("Opnieuw", "Try again", "Réessayer", "Erneut versuchen"); }

LoadErrorView::LoadErrorView(QString message, Retry retry, bool busy, QWidget* parent, TimerSource& timers)
    : QWidget(parent), message_(std::move(message)), retry_(std::move(retry)), busy_(busy), timers_(timers) {
  setObjectName(QStringLiteral("loadErrorView"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(28, 28, 28, 28);
  build();
}

void LoadErrorView::setState(QString message, Retry retry, bool busy) {
  // Taken over before the early return, because functions can't be compared: the same message may
  // come with a new retry.
  retry_ = std::move(retry);
  if (message == message_ && busy == busy_) return;
  message_ = std::move(message);
  busy_ = busy;
  build();
}

void LoadErrorView::build() {
  if (content_) {
    layout()->removeWidget(content_);
    delete content_;
  }
  // The old button was deleted with the content, and the busy layout makes no new one.
  button_ = nullptr;
  content_ = new QWidget(this);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addStretch();

  auto* text = new ThemedLabel(
      message_, [](const QWidget* w) { return ThemeX::t(w).bodyLarge; }, content_);
  text->setObjectName(QStringLiteral("loadErrorMessage"));
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);

  if (busy_) {
    column->addWidget(new ProgressRing(timers_, content_), 0, Qt::AlignHCenter);
    column->addSpacing(18);
    column->addWidget(text);
  } else {
    column->addWidget(text);
    column->addSpacing(14);
    button_ = new QPushButton(retryText(), content_);
    button_->setObjectName(QStringLiteral("retryButton"));
    // A rebuild during a running retry must not offer a second one.
    button_->setEnabled(!retrying_);
    connect(button_, &QPushButton::clicked, this, &LoadErrorView::runRetry);
    column->addWidget(button_, 0, Qt::AlignHCenter);
  }
  column->addStretch();
  layout()->addWidget(content_);
  if (button_) AppTheme::styleControl(button_);
}

void LoadErrorView::runRetry() {
  if (retrying_ || !retry_) return;
  retrying_ = true;
  if (button_) button_->setEnabled(false);
  Future<Done> running;
  // A retry that throws before giving a future is turned into a failed future, so the listener
  // below still ends the retrying state.
  try {
    running = retry_();
  } catch (...) {
    running = Future<Done>::failed(std::current_exception());
  }
  // The warning goes out whether or not the view is still there.
  auto settle = bound(this, [this] {
    retrying_ = false;
    // Looked up now, since a rebuild may have replaced the button or, when busy, left none.
    if (button_) button_->setEnabled(true);
  });
  running.listen([settle](const Done*, std::exception_ptr failure) mutable {
    settle();
    if (failure) qWarning("Trying again failed: %s", qPrintable(friendlyError(failure)));
  });
}

}  // namespace vamsu::app
