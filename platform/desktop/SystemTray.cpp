/*
 * Shows the app's status in the system tray and passes beeps and alerts on to QApplication. A call
 * to show() takes a whole state and rebuilds from it: statusClock cuts the clock from the title
 * for the picture, the trimmed title becomes the tooltip, and the menu is filled anew. While there
 * is no clock, the drawn stopwatch takes its place. The factories at the end hand both objects out
 * behind their interfaces.
 */
#include <QAction>
#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "platform/desktop/DesktopServices.h"

namespace vamsu {
namespace {

// The idle symbol: a stopwatch, drawn here so that it looks the same on
// every desktop whatever icon theme it has.
QPixmap timerSymbol(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  QPen pen(QColor(238, 235, 227), s * 0.09, Qt::SolidLine, Qt::RoundCap);
  p.setPen(pen);
  const QRectF face(s * 0.16, s * 0.22, s * 0.68, s * 0.68);
  p.drawEllipse(face);
  p.drawLine(QPointF(s * 0.42, s * 0.08), QPointF(s * 0.58, s * 0.08));
  p.drawLine(QPointF(s * 0.5, s * 0.08), QPointF(s * 0.5, s * 0.2));
  p.drawLine(face.center(), face.center() + QPointF(0, -s * 0.22));
  return pixmap;
}

QPixmap clockPicture(const QString& clock, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont font(QStringLiteral("Inter"));
  font.setWeight(QFont::DemiBold);
  font.setPixelSize(size);
  // As large as the square allows.
  const QFontMetricsF metrics(font);
  const qreal width = metrics.horizontalAdvance(clock);
  // The text was measured at a pixel size equal to the square, so scaling by 0.96 * size / width
  // makes it fill 96% of the side. For size 64 and width 160 that is 64 * 64 * 0.96 / 160, cut to
  // 24. The next line caps short texts at 70% of the height, here 44.
  if (width > 0) font.setPixelSize(std::max(6, int(size * size * 0.96 / width)));
  font.setPixelSize(std::min(font.pixelSize(), int(size * 0.7)));
  p.setFont(font);
  p.setPen(QColor(238, 235, 227));
  p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, clock);
  return pixmap;
}

class SystemTray final : public StatusTray {
 public:
  ~SystemTray() override = default;

  void show(const StatusItemState& state) override {
    if (!icon_) {
      icon_ = std::make_unique<QSystemTrayIcon>();
      menu_ = std::make_unique<QMenu>();
      icon_->setContextMenu(menu_.get());
    }
    const QString clock = statusClock(state.title);
    QIcon picture;
    for (int size : {22, 32, 64}) {
      picture.addPixmap(clock.isEmpty() ? timerSymbol(size) : clockPicture(clock, size));
    }
    icon_->setIcon(picture);
    // Idle, the symbol's own description.
    icon_->setToolTip(state.title.trimmed().isEmpty() ? QStringLiteral("Focusblok")
                                                      : state.title.trimmed());
    menu_->clear();
    for (const StatusMenuEntry& entry : state.items) {
      if (entry.separator) {
        menu_->addSeparator();
        continue;
      }
      QAction* action = menu_->addAction(entry.title);
      action->setCheckable(entry.checkable);
      action->setChecked(entry.checked);
      action->setEnabled(entry.enabled && bool(entry.action));
      if (entry.action) {
        // Queued, so the action runs after the click has been handled: it may lead to show(),
        // whose clear() deletes the menu's actions, including the one clicked.
        QObject::connect(action, &QAction::triggered, menu_.get(), entry.action,
                         Qt::QueuedConnection);
      }
    }
    // Tested on every call, so a tray that appears later gets the icon with the next state.
    if (!icon_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable()) icon_->show();
  }

 private:
  // Declared before the icon and so destroyed after it: setContextMenu takes no ownership, and the
  // icon must not outlive its menu.
  std::unique_ptr<QMenu> menu_;
  std::unique_ptr<QSystemTrayIcon> icon_;
};

class ApplicationAttention final : public UserAttention {
 public:
  void beep() override { QApplication::beep(); }
  void requestAttention(QWidget* window) override {
    // Until the user comes to the window, as a task bar entry asks once.
    QApplication::alert(window, 0);
  }
};

}  // namespace

QString statusClock(const QString& title) {
  const QString trimmed = title.trimmed();
  // "24:10 · Algebra" gives "24:10"; a title without the separator is returned whole.
  const qsizetype cut = trimmed.indexOf(QStringLiteral(" · "));
  return cut < 0 ? trimmed : trimmed.left(cut);
}

std::unique_ptr<StatusTray> makeSystemTray() { return std::make_unique<SystemTray>(); }
std::unique_ptr<UserAttention> makeUserAttention() {
  return std::make_unique<ApplicationAttention>();
}

}  // namespace vamsu
