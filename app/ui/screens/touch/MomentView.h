#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

#include "app/core/Future.h"
#include "app/ui/kit/KitWidget.h"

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
  void fillVisual();
  void fillTimer();
  QWidget* closeButton();
  QWidget* breakChoices(QWidget* parent);
  KitLabel* line(QWidget* parent, const QString& text, bool title, const QString& key = {});

  TikScreen* s_;
  QString key_;
  QPointer<FocusCardFrame> card_;
  QPointer<FocusFrame> page_;
  QPointer<QWidget> column_;
  QPointer<FocusSlot> slot_;
  QPointer<FocusRing> ring_;
  QPointer<AppIcon> ringIcon_;
  QPointer<KitLabel> main_;
  QPointer<KitLabel> clock_;
  QPointer<KitLabel> sub_;
  QPointer<FocusRoundButton> round_;
  QPointer<FocusCardPicker> picker_;
  std::vector<QPointer<KitLabel>> lines_;
};

// The wheel sheet of an own break length: "Pauze", a minutes wheel of 1 to
// 60, saved with "Pauze"; done when the sheet has closed.
Future<Done> openBreakWheel(QWidget* context, int minutes, std::function<void(int minutes)> done);

}  // namespace vamsu::app::touch
