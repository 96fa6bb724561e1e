/*
 * Shows a small card naming what is locked, then fades it out and closes it. The constructor fixes
 * the window's flags, size and texts; present() places and shows the card and starts a chain of
 * one-shot timers that runs through fadeStep() to close(). timer_ holds the id of the one step
 * still waiting, or 0. The fade changes the window's opacity alone, so paintEvent() draws the same
 * picture at each step.
 */
#include "host/lock/LockNotice.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include "host/lock/MacText.h"

namespace vamsu::host {
namespace {

constexpr int kFadeSteps = 10;
constexpr int kTop = 40, kSide = 20, kSpacing = 8;

QFont inter(int pixels, QFont::Weight weight) {
  QFont font(QStringLiteral("Inter"));
  font.setPixelSize(pixels);
  font.setWeight(weight);
  return font;
}

}  // namespace

LockNotice::LockNotice(const QString& name, TimerSource& timers)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus),
      timers_(timers),
      title_(titleFor(name)) {
  setObjectName(QStringLiteral("VamsuSlotMelding"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TranslucentBackground);
  // The object outlives its closing: MacSlot holds it in a unique_ptr, and a delete on close would
  // free it a second time.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(kWidth, kHeight);
  // An X11 desktop without a compositor shows a see-through window's corners
  // black: the card's shape is cut out of the window itself.
  if (QGuiApplication::platformName() == u"xcb") {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, kWidth, kHeight), kRadius, kRadius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
  }
  // The desktop's window list and the compositor scripts know the card by
  // this title, which stays the same for the whole run.
  setWindowTitle(line());
  setAccessibleName(title_ + u' ' + line());
}

// A step still waiting holds a bare `this`, so it is cancelled before the object goes.
LockNotice::~LockNotice() { timers_.cancel(timer_); }

QString LockNotice::titleFor(const QString& name, const QString& language) {
  if (name.isEmpty()) return MacText::textIn(language, "Op slot", "Locked", "Gesperrt", "Verrouillé");
  return MacText::textIn(language, "%1 staat op slot", "%1 is locked", "%1 ist gesperrt",
                         "%1 est verrouillée")
      .arg(name);
}

QString LockNotice::line(const QString& language) {
  return MacText::textIn(language, "Tot je uittikt met TIRLU.", "Until you touch out with TIRLU.",
                       "Bis du in TIRLU abtippst.", "Jusqu’à ce que vous badgiez dans TIRLU.");
}

void LockNotice::present(const QRect& available) {
  // Centres by halves: an area of 1920 by 1040 at 0,0 puts the corner at 960 - 220 = 740 and 520 -
  // 80 = 440.
  move(available.x() + available.width() / 2 - kWidth / 2,
       available.y() + available.height() / 2 - kHeight / 2);
  setWindowOpacity(1.0);
  show();
  // Presenting again during a fade drops the waiting step and starts the full 2.4 s anew, at full
  // opacity.
  timers_.cancel(timer_);
  timer_ = timers_.start(kShown, [this] {
    timer_ = 0;
    fadeStep(1);
  });
}

void LockNotice::fadeStep(int step) {
  // Step 1 sets 0.9 and step 10 sets 0.0, with 300 / 10 = 30 ms between them; step 11 closes the
  // card, 300 ms after the fade began.
  if (step > kFadeSteps) {
    close();
    return;
  }
  setWindowOpacity(1.0 - static_cast<double>(step) / kFadeSteps);
  timer_ = timers_.start(kFade / kFadeSteps, [this, step] {
    timer_ = 0;
    fadeStep(step + 1);
  });
}

void LockNotice::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  // A dark heads-up card, the same in the light and the dark look.
  QPainterPath card;
  card.addRoundedRect(QRectF(rect()), kRadius, kRadius);
  p.fillPath(card, QColor(30, 30, 32, 235));
  p.setClipPath(card);

  const QFont titleFont = inter(22, QFont::DemiBold);
  const QFont lineFont = inter(15, QFont::Normal);
  const QRect box = rect().adjusted(kSide, kTop, -kSide, -kTop);
  const QFontMetrics titleMetrics(titleFont), lineMetrics(lineFont);
  // Title, gap and line are centred as one block: the box is 80 high from y 40, so heights of 27
  // and 18 give 27 + 8 + 18 = 53 and a top of 40 + 13 = 53.
  const int column = titleMetrics.height() + kSpacing + lineMetrics.height();
  const int top = box.y() + (box.height() - column) / 2;

  p.setFont(titleFont);
  p.setPen(Qt::white);
  p.drawText(QRect(box.x(), top, box.width(), titleMetrics.height()), Qt::AlignCenter,
             titleMetrics.elidedText(title_, Qt::ElideRight, box.width()));
  p.setFont(lineFont);
  p.setPen(QColor(255, 255, 255, 150));
  p.drawText(QRect(box.x(), top + titleMetrics.height() + kSpacing, box.width(), lineMetrics.height()),
             Qt::AlignCenter, lineMetrics.elidedText(line(), Qt::ElideRight, box.width()));
}

}  // namespace vamsu::host
