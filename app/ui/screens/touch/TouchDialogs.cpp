/*
 * Builds the dialogs around the lock (the emergency stop, the bypass notice, the stop question and
 * the notice of a deactivated point) and the flows that show them. A flow pushes a route on the
 * root navigator, and the button pressed pops it with a value that the flow reads from a std::any;
 * no value counts as no. The emergency flow is a chain of futures in a fixed order: the parent's
 * code where needed, the preview, the held confirmation, the stop itself, then the report and the
 * notice. A refusal travels down that chain as an empty value, so the later steps fall through
 * without acting.
 */
#include "app/ui/screens/touch/TouchDialogs.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <any>
#include <memory>

#include "app/core/Bound.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusLockCalls.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/screens/touch/TikControl.h"
#include "app/ui/screens/touch/TouchParent.h"
#include "app/ui/screens/touch/TouchTexts.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/theme/AppType.h"

#ifndef TIRLU_SUPPORT_MAIL
// Has to be a string literal, also when the build sets it, because it is joined to "mailto:" at
// compile time.
#define TIRLU_SUPPORT_MAIL "hallo@tirlu.app"
#endif

namespace vamsu::app::touch {

namespace {

KitLabel* text(const QString& words, KitLabel::Style style, int lines, QWidget* parent) {
  auto* label = new KitLabel(words, std::move(style), lines, parent);
  label->setAlignment(Qt::AlignHCenter);
  return label;
}

// A style is a function of the widget, so colours and type come from the theme that holds where
// the label stands, here the dark one the page applies.
KitLabel::Style titleStyle() {
  return [](const QWidget* w) { return ThemeX::ty(w).pageTitle().withWeight(600); };
}
KitLabel::Style softStyle() {
  return [](const QWidget* w) {
    TextStyle s = ThemeX::ty(w).body();
    s.color = ThemeX::c(w).textSoft;
    return s;
  };
}

// The warning triangle or the envelope, painted in a colour of the theme.
class Glyph : public KitWidget {
 public:
  enum class Kind { warning, mail };
  Glyph(Kind kind, double side, QWidget* parent) : KitWidget(parent), kind_(kind), side_(side) {
    setFixedSize(int(side), int(side));
    // Decoration only: the lines beside it carry the meaning, so it is kept out of the
    // accessibility tree.
    KitAccess::hide(this);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = ThemeX::c(this);
    const double s = side_;
    if (kind_ == Kind::warning) {
      QPainterPath tri;
      // Everything is a fraction of the side. The lower corners lie 0.04 in, half the pen's width
      // of 0.08, so the stroke just touches the edge and is not cut off.
      tri.moveTo(s / 2, s * 0.08);
      tri.lineTo(s * 0.96, s * 0.9);
      tri.lineTo(s * 0.04, s * 0.9);
      tri.closeSubpath();
      p.setPen(QPen(c.warn, s * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(Qt::NoBrush);
      p.drawPath(tri);
      p.drawLine(QPointF(s / 2, s * 0.38), QPointF(s / 2, s * 0.62));
      // The round cap turns this single point into the dot of the exclamation mark.
      p.drawPoint(QPointF(s / 2, s * 0.76));
    } else {
      p.setPen(QPen(c.textSoft, s * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      const QRectF box(s * 0.08, s * 0.22, s * 0.84, s * 0.56);
      p.drawRoundedRect(box, s * 0.08, s * 0.08);
      p.drawPolyline(QPolygonF({box.topLeft(), QPointF(s / 2, s * 0.52), box.topRight()}));
    }
  }

 private:
  Kind kind_;
  double side_;
};

// A rounded box in a colour of the theme around a child column.
class Box : public KitWidget {
 public:
  Box(KitColor fill, QWidget* parent) : KitWidget(parent), fill_(std::move(fill)) {
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(16, 14, 16, 14);
    lay->setSpacing(10);
  }
  // The cast holds because the constructor installs a QHBoxLayout; the box must not be given
  // another layout.
  QHBoxLayout* row() const { return static_cast<QHBoxLayout*>(layout()); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill_(ThemeX::c(this)));
    p.drawRoundedRect(QRectF(rect()), 14, 14);
  }

 private:
  KitColor fill_;
};

// The dark full-window ground of the emergency and bypass notices, with
// their column centred and at most `widest` wide.
QVBoxLayout* darkColumn(QWidget* page, int widest) {
  // The theme goes on before any child is made. The caller gets the inner column's layout and
  // finds the parent for its widgets through parentWidget().
  AppTheme::apply(page, Brightness::Dark);
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(24, 24, 24, 24);
  outer->addStretch(1);
  auto* column = new QWidget(page);
  auto* lay = new QVBoxLayout(column);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(12);
  // Stretched across the margins the page sets, so wrapping lines take
  // their height at the column's real width.
  outer->addWidget(column);
  outer->addStretch(1);
  // Kept on the page as a property, because centreColumn() needs it again on each resize.
  page->setProperty("widest", widest);
  return lay;
}

// The side margins that keep the column at most `widest` wide, centred.
void centreColumn(QWidget* page) {
  const int widest = page->property("widest").toInt();
  // A page 1000 wide with a column of 440 gets margins of 280; a page 400 wide keeps the least
  // margin, 24, and a column of 352.
  const int side = std::max(24, (page->width() - widest) / 2);
  if (!page->layout()) return;
  page->layout()->setContentsMargins(side, 24, side, 24);
  // The box layout gives a wrapping label its one-line hint; each takes the
  // height of its lines at the column's width (a boxed line less its box's
  // margins).
  const int column = page->width() - 2 * side;
  for (KitLabel* label : page->findChildren<KitLabel*>()) {
    if (!label->hasHeightForWidth()) continue;
    // For a boxed line: 32 for the box's side margins, 22 for the envelope and 10 for the gap, 64
    // in all. In a column of 440 the line is measured at 376.
    const int inset = dynamic_cast<Box*>(label->parentWidget()) ? 32 + 22 + 10 : 0;
    label->setMinimumHeight(label->heightForWidth(std::max(1, column - inset)));
  }
  // The heights set above only count once the layout has thrown away its cached sizes.
  page->layout()->invalidate();
}

void paintGround(QWidget* page) {
  QPainter p(page);
  p.fillRect(page->rect(), ThemeX::c(page).background);
}

}  // namespace

// ---- HoldButton ----

HoldButton::HoldButton(const QString& label, std::function<void()> onDone, int holdMs, QWidget* parent)
    : KitWidget(parent),
      label_(label),
      onDone_(std::move(onDone)),
      holdMs_(holdMs),
      fill_(this, holdMs, 0.0, bound(this, [this] { filled(); })) {
  setObjectName(QStringLiteral("vasthouden"));
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(52);
  // A painted widget has no role of its own, so it is announced as a button with its label.
  KitAccess::mark(this, KitAccess::Role::Button, label);
}

HoldButton::~HoldButton() = default;

QSize HoldButton::sizeHint() const { return {280, 52}; }

double HoldButton::progress() const { return done_ ? 1.0 : fill_.value(); }

// Confirms without the hold. It ends in the same finish() as a full hold, so the callback still
// runs only once.
void HoldButton::confirmNow() {
  if (done_) return;
  update();
  finish();
}

void HoldButton::finish() {
  if (done_) return;
  // Set before the jump and the callback, so that neither can lead back in here and confirm twice.
  // The callback comes last because it may close the dialog this button sits in.
  done_ = true;
  fill_.jumpTo(1);
  if (onDone_) onDone_();
}

void HoldButton::mousePressEvent(QMouseEvent* event) {
  // After the confirmation, or with another mouse button, a press does nothing.
  if (event->button() != Qt::LeftButton || done_) return;
  runTo(1);
}

void HoldButton::mouseReleaseEvent(QMouseEvent*) {
  if (!done_) runTo(0);
}

void HoldButton::hideEvent(QHideEvent* event) {
  KitWidget::hideEvent(event);
  // A button hidden while held may never see the release, so the fill runs back instead of
  // completing out of sight.
  if (!done_ && fill_.target() == 1) runTo(0);
}

void HoldButton::runTo(double target) {
  // Held, the ring fills at the pace of the whole hold from where it is;
  // let go, it runs back in 220 ms.
  const double from = fill_.value();
  // With a hold of 3000 ms and the ring at 0.25, 2250 ms remain. Pressing again during the run
  // back therefore goes on from where the fill stands; the way back takes the same time from any
  // height.
  const int ms = target == 1 ? static_cast<int>(std::lround((1 - from) * holdMs_)) : kBackMs;
  fill_.animateTo(target, ms);
}

void HoldButton::filled() {
  update();
  // The target is checked too: a button let go just at the end still has a full value while it is
  // already running back, and that must not confirm.
  if (!done_ && fill_.target() == 1 && fill_.value() >= 1) finish();
}

void HoldButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const AppColors& c = ThemeX::c(this);
  const QRectF r(rect());
  const double radius = r.height() / 2;
  QPainterPath pill;
  pill.addRoundedRect(r, radius, radius);
  p.fillPath(pill, c.track);
  const double progress = this->progress();
  if (progress > 0) {
    p.save();
    // The fill is a plain rectangle, 140 wide at half of 280; the clip gives it the rounded ends
    // of the pill. The label is painted after it and stays on top.
    p.setClipPath(pill);
    QColor fill = c.warn;
    fill.setAlphaF(0.85);
    p.fillRect(QRectF(0, 0, r.width() * progress, r.height()), fill);
    p.restore();
  }
  const TextStyle style = ThemeX::ty(this).button();
  // One line, with 16 free on either side: a button 280 wide leaves 248 for the words.
  const KitText::Block block = KitText::layout(label_, style, r.width() - 32, 1);
  KitText::draw(p, QPointF(16, (r.height() - block.height) / 2), r.width() - 32, block, style, Qt::AlignHCenter,
                c.text);
}

// ---- dots ----

StrikeDots::StrikeDots(int limit, int turn, Kind kind, QWidget* parent)
    : KitWidget(parent), limit_(limit), turn_(turn), kind_(kind) {
  setObjectName(QStringLiteral("noodstop-stippen"));
  setFixedSize(sizeHint());
  KitAccess::hide(this);
}

// Each dot has a cell of 22, so a limit of 3 gives 66. A limit below 1 still gets one cell of
// width, though no dot is painted.
QSize StrikeDots::sizeHint() const { return {std::max(1, limit_) * 22, 14}; }

void StrikeDots::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const AppColors& c = ThemeX::c(this);
  for (int i = 1; i <= limit_; ++i) {
    const QRectF dot((i - 1) * 22 + 4, 1, 12, 12);
    // For an emergency the turn about to be used stands out: at turn 2 of 3 the first dot is soft,
    // the second in the warning colour and the third open. For a bypass the turns already counted
    // are all in the warning colour, so there the first two are.
    if (kind_ == Kind::emergency) {
      if (i < turn_) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.textSoft);
      } else if (i == turn_) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.warn);
      } else {
        p.setPen(QPen(c.textSoft, 1.5));
        p.setBrush(Qt::NoBrush);
      }
    } else if (i <= turn_) {
      p.setPen(QPen(c.warn, 1.5));
      p.setBrush(c.warn);
    } else {
      p.setPen(QPen(c.textSoft, 1.5));
      p.setBrush(Qt::NoBrush);
    }
    p.drawEllipse(dot);
  }
}

// ---- emergency dialog ----

std::optional<EmergencyPoint> EmergencyDialog::pointOf(const EmergencyPreview& preview) {
  // The known point wins if it is in the list, otherwise the first one is taken; an empty list
  // gives nothing. runEmergency() uses the same choice for its notice, so both name the same
  // point.
  for (const EmergencyPoint& point : preview.points) {
    if (preview.known && point.id == *preview.known) return point;
  }
  if (!preview.points.empty()) return preview.points.front();
  return std::nullopt;
}

EmergencyDialog::EmergencyDialog(const EmergencyPreview& preview, bool parentMail, QWidget* parent)
    : KitWidget(parent) {
  setObjectName(QStringLiteral("noodstop-dialoog"));
  QVBoxLayout* lay = darkColumn(this, 440);
  QWidget* column = lay->parentWidget();
  lay->addWidget(new Glyph(Glyph::Kind::warning, 44, column), 0, Qt::AlignHCenter);
  lay->addWidget(text(emergencyTitle(), titleStyle(), 2, column));
  lay->addWidget(text(emergencySubtitle(), softStyle(), 2, column));
  const std::optional<EmergencyPoint> point = pointOf(preview);
  // Mail to the parent takes the place of the strikes, so dots and consequence are left out. With
  // neither mail nor a point, only the title, the subtitle and the buttons remain.
  if (parentMail) {
    auto* box = new Box(role(&AppColors::surface), column);
    box->row()->addWidget(new Glyph(Glyph::Kind::mail, 22, box));
    auto* line = new KitLabel(parentMailLine(), softStyle(), 3, box);
    box->row()->addWidget(line, 1);
    lay->addWidget(box);
  } else if (point) {
    const int turn = point->turn;
    const int limit = preview.limit;
    // At turn 3 of 3 the text and colours change to those of the last stop; a turn beyond the
    // limit counts as last too.
    const bool last = turn >= limit;
    lay->addSpacing(8);
    lay->addWidget(new StrikeDots(limit, turn, StrikeDots::Kind::emergency, column), 0, Qt::AlignHCenter);
    auto* strike = text(strikeLine(turn, limit), softStyle(), 1, column);
    strike->setObjectName(QStringLiteral("noodstop-keer"));
    lay->addWidget(strike);
    auto* box = new Box(last ? role(&AppColors::warnSoft) : role(&AppColors::surface), column);
    const QString words =
        last ? lastStopText(point->name, thisDeviceWord()) : otherStopText(limit, point->name, thisDeviceWord());
    auto* line = new KitLabel(words,
                              [last](const QWidget* w) {
                                TextStyle s = ThemeX::ty(w).body();
                                s.color = last ? ThemeX::c(w).warn : ThemeX::c(w).text;
                                return s;
                              },
                              5, box);
    line->setObjectName(QStringLiteral("noodstop-gevolg"));
    box->row()->addWidget(line, 1);
    lay->addWidget(box);
  }
  lay->addSpacing(12);
  auto* cancel = new PrimaryButton(cancelText(), [this] {
    // Popped without a value, which runEmergency() reads as no.
    if (Route* route = Route::of(this)) route->pop();
  }, PrimaryButton::Options{false, true, false}, column);
  cancel->setObjectName(QStringLiteral("noodstop-annuleer"));
  lay->addWidget(cancel);
  // Confirming takes three seconds of holding, and only this button pops the value true.
  auto* hold = new HoldButton(holdLabel(), [this] {
    if (Route* route = Route::of(this)) route->pop(true);
  }, 3000, column);
  lay->addWidget(hold);
}

void EmergencyDialog::paintEvent(QPaintEvent*) { paintGround(this); }
void EmergencyDialog::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  // Wrapping depends on the width, so margins and line heights are worked out again at each
  // resize.
  centreColumn(this);
}

// ---- bypass ----

BypassDialog::BypassDialog(const ZuveziTap& tap, bool parentMail, QWidget* parent) : KitWidget(parent) {
  setObjectName(QStringLiteral("omzeild"));
  QVBoxLayout* lay = darkColumn(this, 460);
  QWidget* column = lay->parentWidget();
  // A tap without a usable limit counts as a limit of 3. That also keeps the range of the clamp
  // below valid: limit 0 with turn 5 becomes turn 3 of 3.
  const int limit = tap.limit >= 1 ? tap.limit : 3;
  const int turn = std::clamp(tap.turn, 0, limit);
  lay->addWidget(new Glyph(Glyph::Kind::warning, 44, column), 0, Qt::AlignHCenter);
  lay->addWidget(text(bypassTitle(), titleStyle(), 2, column));
  lay->addWidget(text(bypassBody(), softStyle(), 6, column));
  if (parentMail) {
    auto* box = new Box(role(&AppColors::surface), column);
    box->row()->addWidget(new Glyph(Glyph::Kind::mail, 22, box));
    box->row()->addWidget(new KitLabel(parentMailLine(), softStyle(), 3, box), 1);
    // Turn 0 means that no strike was counted, so the dots and their text stay away.
    lay->addWidget(box);
  } else if (turn >= 1) {
    lay->addSpacing(8);
    lay->addWidget(new StrikeDots(limit, turn, StrikeDots::Kind::bypass, column), 0, Qt::AlignHCenter);
    auto* strike = text(bypassStrikeLine(turn, limit), softStyle(), 1, column);
    strike->setObjectName(QStringLiteral("omzeild-strike"));
    lay->addWidget(strike);
    lay->addWidget(text(turn < limit ? bypassFirstText(limit) : bypassLastText(), softStyle(), 4, column));
  }
  lay->addSpacing(12);
  auto* ok = new PrimaryButton(gotItText(), [this] {
    if (Route* route = Route::of(this)) route->pop();
  }, PrimaryButton::Options{false, true, false}, column);
  ok->setObjectName(QStringLiteral("begrepen"));
  lay->addWidget(ok);
}

void BypassDialog::paintEvent(QPaintEvent*) { paintGround(this); }
void BypassDialog::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  centreColumn(this);
}

// ---- flows ----

std::function<void(const QUrl&)>& deactivatedMailOpener() {
  // Returned by reference, so a caller can put another opener in its place; unless replaced, the
  // link goes to the desktop's own handler.
  static std::function<void(const QUrl&)> opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
  return opener;
}

namespace {

// A dialog's column whose wrapping lines take their height at its width.
class Alert : public KitWidget {
 public:
  using KitWidget::KitWidget;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    KitWidget::resizeEvent(event);
    for (KitLabel* label : findChildren<KitLabel*>()) {
      // The 48 is the left and right margin of 24 that alertOf() sets; the two have to change
      // together.
      if (label->hasHeightForWidth()) label->setMinimumHeight(label->heightForWidth(std::max(1, width() - 48)));
    }
    if (layout()) layout()->invalidate();
  }
};

// A small dialog: a title, a body and its actions side by side.
QWidget* alertOf(QWidget* parent, const QString& title, const std::optional<QString>& body,
                 std::vector<std::pair<QString, std::any>> actions) {
  auto* page = new Alert(parent);
  auto* lay = new QVBoxLayout(page);
  lay->setContentsMargins(24, 24, 24, 20);
  lay->setSpacing(12);
  lay->addWidget(text(title, titleStyle(), 3, page));
  if (body) lay->addWidget(text(*body, softStyle(), 8, page));
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  bool first = true;
  for (auto& [label, value] : actions) {
    // The value is copied into the button's callback, because the list of actions is gone by the
    // time someone presses.
    auto* button = new PrimaryButton(label, [page, value = value] {
      if (Route* route = Route::of(page)) route->pop(value);
    }, PrimaryButton::Options{false, true, first}, page);
    first = false;
    row->addWidget(button, 1);
  }
  lay->addLayout(row);
  return page;
}

}  // namespace

// Gives true only when the button to stop anyway was pressed. A dialog closed in another way has
// no bool to read and so counts as carrying on.
Future<bool> showStopQuestion(QWidget* context) {
  RootNavigator* navigator = RootNavigator::of(context);
  Route* route = navigator->push(Route::Kind::Dialog, [](QWidget* parent) {
    QWidget* alert = alertOf(parent, sureText(), std::nullopt, {{keepGoingText(), false}, {stopAnywayText(), true}});
    alert->setObjectName(QStringLiteral("stop-vraag"));
    return alert;
  }, true, 400);
  return route->result().then([](const std::any& value) {
    const bool* stop = std::any_cast<bool>(&value);
    return stop && *stop;
  });
}

Future<Done> showDeactivated(QWidget* context, const QString& name) {
  RootNavigator* navigator = RootNavigator::of(context);
  Route* route = navigator->push(Route::Kind::Dialog, [name](QWidget* parent) {
    QWidget* alert = alertOf(parent, deactivatedTitle(), deactivatedBody(name, thisDeviceWord()),
                             {{shutText(), false}, {contactText(), true}});
    alert->setObjectName(QStringLiteral("gedeactiveerd"));
    return alert;
  }, true, 440);
  return route->result().then([](const std::any& value) {
    // The future is done after either button; only the contact button opens the mail first.
    const bool* contact = std::any_cast<bool>(&value);
    if (contact && *contact) deactivatedMailOpener()(QUrl(QStringLiteral("mailto:" TIRLU_SUPPORT_MAIL)));
    return Done{};
  });
}

Future<Done> showBypass(QWidget* context, const ZuveziTap& tap, bool parentMail) {
  RootNavigator* navigator = RootNavigator::of(context);
  // The tap is captured by value here and below, as the caller's may be gone by the time the
  // notice closes.
  Route* route = navigator->push(Route::Kind::Page, [tap, parentMail](QWidget* parent) -> QWidget* {
    return new BypassDialog(tap, parentMail, parent);
  }, false);
  // What follows hangs on the navigator and not on the given context, which may disappear while
  // the page is open.
  const QPointer<QWidget> where(navigator);
  return route->result().then(navigator, [where, tap](const std::any&) -> Future<Done> {
    // With lost points a second notice follows the first, naming only the first of them; the
    // future is done when that one closes too.
    if (tap.lost.isEmpty() || !where) return Future<Done>::ready(Done{});
    return showDeactivated(where, tap.lost.front());
  });
}

// Gives the tap to show after an emergency stop, or nothing when the code, the preview or the
// confirmation did not come through. `parent` may be null, but otherwise it is kept as a plain
// pointer through the chain and must live until the last step.
Future<std::optional<ZuveziTap>> runEmergency(QWidget* context, TouchParent* parent, const QString& language) {
  using Result = std::optional<ZuveziTap>;
  const bool mails = parent && parent->mailsStrikes();
  // The parent's code is asked only when there is a parent who gets no mail about strikes; without
  // a parent, or with mail, the flow goes straight on.
  Future<bool> allowed = mails || !parent ? Future<bool>::ready(true) : parent->askParentCode(context);
  const QPointer<QWidget> where(context);
  RootNavigator* navigator = RootNavigator::of(context);
  // Each step gets only the result of the one before it, so the preview is shared on the side: the
  // last step needs the point's name again.
  auto preview = std::make_shared<std::optional<EmergencyPreview>>();
  return allowed
      .then(navigator,
            [](bool ok) -> Future<std::optional<EmergencyPreview>> {
              if (!ok) return Future<std::optional<EmergencyPreview>>::ready(std::nullopt);
              return Zuvezi::emergencyPreview();
            })
      .then(navigator,
            [where, navigator, mails, preview](const std::optional<EmergencyPreview>& p) -> Future<bool> {
              *preview = p;
              // No preview, or a context that has gone meanwhile, counts as not confirmed, so
              // nothing is stopped.
              if (!p || !where) return Future<bool>::ready(false);
              Route* route = navigator->push(Route::Kind::Page, [p, mails](QWidget* parentWidget) -> QWidget* {
                return new EmergencyDialog(*p, mails, parentWidget);
              }, false);
              return route->result().then([](const std::any& value) {
                const bool* yes = std::any_cast<bool>(&value);
                return yes && *yes;
              });
            })
      .then(navigator,
            [navigator](bool confirmed) -> Future<std::optional<EmergencyResult>> {
              // This is the last gate before the stop; all the steps above only ask or look.
              if (!confirmed) return Future<std::optional<EmergencyResult>>::ready(std::nullopt);
              FocusLockCalls& calls = StoreScope::read<FocusLockCalls>(navigator);
              // Wrapped in an optional so that this branch and the refusal above have the same
              // type.
              return calls.emergencyStopFocus().then([](const EmergencyResult& r) -> std::optional<EmergencyResult> {
                return r;
              });
            })
      .then(navigator, [where, navigator, mails, parent, language, preview](
                           const std::optional<EmergencyResult>& result) -> Future<Result> {
        if (!result) return Future<Result>::ready(std::nullopt);
        const std::int64_t now = StoreScope::clock(navigator).nowMillis();
        // Reported only now, after the stop has come back with a result, so a cancelled dialog
        // sends no strike.
        if (mails && parent) {
          parent->reportStrike(QStringLiteral("noodstop"), now, StoreScope::read<LockBridge>(navigator).device(),
                               language);
        }
        ZuveziTap tap = madeUpTap(now, result->stop.outcome, result->stop.minutes, result->stop.course);
        // A stop that brings a relock belongs to a routine, even when its outcome has another
        // name.
        tap.routine = result->relock.has_value() || result->stop.outcome == QStringLiteral("routineUit");
        tap.relock = result->relock;
        if (result->lost.isEmpty()) return Future<Result>::ready(tap);
        std::optional<QString> name;
        if (*preview) {
          // The same pick as in the dialog; without points there is no name, and the error text
          // below takes over.
          if (auto point = EmergencyDialog::pointOf(**preview)) name = point->name;
        }
        // The tap is handed over only after the notice has closed, so the touch page does not come
        // up before it.
        if (where && name) return showDeactivated(navigator, *name).then([tap](const Done&) -> Result { return tap; });
        // With the context gone or no name to show, the loss is still reported, through the study
        // tables' error.
        StoreScope::read<StudyTables>(navigator).setError(lostText(result->lost));
        return Future<Result>::ready(tap);
      });
}

}  // namespace vamsu::app::touch
