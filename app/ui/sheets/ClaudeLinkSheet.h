#pragma once

#include <QPointer>

#include "app/core/Future.h"
#include "app/data/postbus/PostbusRecords.h"
#include "app/ui/kit/KitWidget.h"
#include "platform/time/Clock.h"

class QLabel;
class QVBoxLayout;

namespace vamsu::app {

class KitLabel;
class PostbusSync;
class PrimaryButton;
class SheetFrame;

// One pairing code and the time it has left, counted down every second on
// the store's timers while the box is shown.
class CodeBox : public KitWidget {
  Q_OBJECT

 public:
  CodeBox(PairCode code, QWidget* parent);
  ~CodeBox() override;

  QString codeText() const;
  QString leftText() const;
  bool ticking() const { return timer_ != 0; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void themeChanged() override;

 private:
  void tick();
  void fitCode();

  PairCode code_;
  const Clock& clock_;
  TimerSource& timers_;
  TimerId timer_ = 0;
  QLabel* codeLabel_;
  KitLabel* left_;
};

// Links the AI assistant through the mailbox: the connector link to paste
// into Claude, a pairing code, the linked assistants with an unlink each,
// and removing the study's mailbox account. The client does all the work;
// the sheet shows its state and rebuilds whenever it changes.
class ClaudeLinkSheet : public KitWidget {
  Q_OBJECT

 public:
  ClaudeLinkSheet(PostbusSync& client, QWidget* parent);

  // Opens the sheet over the app; done when it closes.
  static Future<Done> show(QWidget* context, PostbusSync& client);

  SheetFrame* frame() const { return frame_; }
  CodeBox* codeBox() const { return codeBox_; }
  PrimaryButton* codeButton() const { return codeButton_; }

 private:
  void rebuild();
  QWidget* linkRow(const PostbusLink& link);

  QPointer<PostbusSync> client_;
  SheetFrame* frame_ = nullptr;
  QWidget* live_ = nullptr;
  QVBoxLayout* liveLayout_ = nullptr;
  QPointer<CodeBox> codeBox_;
  QPointer<PrimaryButton> codeButton_;
};

}  // namespace vamsu::app
