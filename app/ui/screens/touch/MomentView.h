#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "app/core/Future.h"
#include "app/data/focusmodel/FocusSession.h"
#include "app/ui/kit/KitWidget.h"

class QVBoxLayout;

namespace vamsu::app {
class AppIcon;
class FocusCardFrame;
class FocusCardPicker;
class FocusFrame;
class FocusRing;
class FocusRoundButton;
class FocusSlot;
class KitLabel;
}  // namespace vamsu::app

namespace vamsu::app::touch {

class TikScreen;

// What the touch moment shows for its mode: the card below 780 with the
// lock core in use, else the page; the visual (a course tree, a focus ring,
// a lock ring), the moment's title or figure, the lines under it and its
// buttons. Its pieces are made when the mode or the layout changes and fed
// on every frame and tick.
class MomentView : public KitWidget {
  Q_OBJECT

 public:
  explicit MomentView(TikScreen* screen);
  void fill();

  // The card, else the page; none before the first fill.
  FocusCardFrame* card() const;
  FocusFrame* page() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build(const QString& key);
  // Places the tree slot and the ring in the picture's area at its size
  // now: whenever the area is given a size, so the picture stands right
  // from its first frame, and on every fill.
  void placeVisual(QWidget* visual);
  // On the page a dimmed or paused moment shows its picture smaller.
  bool smallerPicture() const;
  // The ring shows the lock of a released or routine-held moment.
  bool lockRingShown() const;
  void fillTimer();
  QWidget* closeButton();
  QWidget* breakChoices(QWidget* parent);
  KitLabel* line(QWidget* parent, const QString& text, bool title, const QString& key = {});
  // The course's dot and name: the touch-in's in the first-title style,
  // a stop's smaller and soft.
  QWidget* courseRow(QWidget* parent, const std::optional<FocusSession>& session, const std::optional<QString>& fallback,
                     bool small);
  // When a routine locks again, under a release or a stop.
  void addRelock(QVBoxLayout* lay, const std::optional<Moment>& relock);
  // The card's close button: hidden in the timer and the touch-in while
  // the moment ends by itself.
  bool closeShown() const;
  // The picture is the course's tree (else a ring).
  bool treesShown() const;

  TikScreen* s_;
  QString key_;
  QPointer<FocusCardFrame> card_;
  QPointer<FocusFrame> page_;
  QPointer<QWidget> column_;
  QPointer<FocusSlot> slot_;
  QPointer<FocusRing> ring_;
  QPointer<AppIcon> ringIcon_;
  QPointer<KitLabel> main_;
  // The title or figure when it sits inside the page's ring, and the
  // touch-in's title row that rises as it fades in.
  QPointer<QWidget> figure_;
  QPointer<QWidget> figureShift_;
  QPointer<AppIcon> titleLock_;
  QPointer<KitLabel> clock_;
  QPointer<KitLabel> sub_;
  QPointer<FocusRoundButton> round_;
  QPointer<FocusCardPicker> picker_;
  QPointer<QWidget> close_;
  std::vector<QPointer<KitLabel>> lines_;
};

// The wheel sheet of an own break length: "Pauze", a minutes wheel of 1 to
// 60, saved with "Pauze"; done when the sheet has closed.
Future<Done> openBreakWheel(QWidget* context, int minutes, std::function<void(int minutes)> done);

}  // namespace vamsu::app::touch
