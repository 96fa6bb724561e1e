#pragma once

#include <QPointF>
#include <QPointer>

#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

class FocusControl;
class FocusCard;

// The focus tab drawn as a phone: its page is laid out on a w × h screen
// and drawn s times larger, s = H / 760 within 1..1.6, w = W / s within
// 320..460, top-aligned and centred across. The screen is zoomed from the
// moment the frame is made, so a page built on it is narrow from its first
// build, before the frame has a size.
class PadPhoneFrame : public KitWidget {
  Q_OBJECT

 public:
  struct Fit {
    double s, w, h;
  };
  static Fit fit(double width, double height);

  explicit PadPhoneFrame(bool dark, QWidget* parent = nullptr);
  // Where the page goes: it fills the screen.
  QWidget* screen() const { return screen_; }
  bool dark() const { return dark_; }
  void setDark(bool dark);
  double scale() const { return s_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* screen_;
  bool dark_;
  double s_ = 1;
};

// The body of the focus tab: the landscape page, the dark running page,
// the dark resting page, or the page titled "Focus" with the light card.
class FocusPageBody : public KitWidget {
  Q_OBJECT

 public:
  enum class Face { landscape, running, rest, card };
  explicit FocusPageBody(QWidget* parent);
  Face face() const { return face_; }
  QWidget* faceWidget() const { return widget_; }
  // Which face the body shows for the store now, at that width.
  static Face faceFor(const QWidget* context, const FocusControl& store, bool wide);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void themeChanged() override;

 private:
  void fill();

  Face face_ = Face::card;
  QPointer<QWidget> widget_;
};

// The shell's focus tab: the body inside the phone frame (dark while the
// dark running page shows) whenever the computer's lock is in use, else
// the body alone. The pointer moving over it or pressing on it wakes a
// hushed dark page.
class FocusPage : public KitWidget {
  Q_OBJECT

 public:
  explicit FocusPage(QWidget* parent);
  ~FocusPage() override;
  PadPhoneFrame* frame() const { return frame_; }
  FocusPageBody* body() const { return body_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fill();

  QPointer<PadPhoneFrame> frame_;
  QPointer<FocusPageBody> body_;
  QPointF lastMove_{-1, -1};
};

}  // namespace vamsu::app
