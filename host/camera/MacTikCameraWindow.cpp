/*
 * Runs one camera touch in its own window, from opening the camera to reporting a single result.
 * Camera frames go both to the preview and to a queue, on whose thread the recognition loop works;
 * the loop's requests come back through Relay as queued calls on the UI thread. Timers there drive
 * the white overlay and the delayed endings. Success, cancelling, closing and a camera that fails
 * to start all finish in end, which reports only the first time.
 */
#include "host/camera/MacTikCameraWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPushButton>

#include <chrono>
#include <cmath>

#include "host/camera/CameraTexts.h"
#include "host/camera/CameraViews.h"
#include "host/camera/TikCameraLoop.h"
#include "platform/camera/FrameSource.h"
#include "platform/time/MonotonicClock.h"

namespace vamsu::host {
namespace {

constexpr std::chrono::milliseconds kOverlayTick{16};  // about 1/60 s
const QColor kSuccessGreen(52, 199, 89);

// The Part's frames are measured from the window's bottom left.
QRect fromBottom(int x, int y, int w, int h) {
  // Qt counts y downwards from the top, so a larger y here moves the rectangle up.
  return QRect(x, MacTikCameraWindow::kHeight - y - h, w, h);
}

void shadowed(QWidget* widget) {
  auto* shadow = new QGraphicsDropShadowEffect(widget);
  shadow->setColor(Qt::black);
  shadow->setBlurRadius(6);
  // No offset, so the blur surrounds the text evenly and sets it off from a bright picture on all
  // sides.
  shadow->setOffset(0, 0);
  widget->setGraphicsEffect(shadow);
}

}  // namespace

// The loop's requests, carried out on the UI thread in the order made. A
// request that arrives after the window is gone is dropped with it.
class MacTikCameraWindow::Relay final : public LoopWindow {
 public:
  explicit Relay(MacTikCameraWindow* window) : window_(window) {}

  void say(const QString& title, const QString& subtitle) override {
    post([title, subtitle](MacTikCameraWindow* w) { w->say(title, subtitle); });
  }
  void succeed() override {
    post([](MacTikCameraWindow* w) { w->succeed(); });
  }
  void endAfter(const QString& result, double seconds) override {
    post([result, seconds](MacTikCameraWindow* w) { w->endAfter(result, seconds); });
  }
  void startOverlay(const std::vector<float>& plan) override {
    // The plan is captured by value, because the call runs after the loop's own call has returned.
    post([plan](MacTikCameraWindow* w) { w->startOverlay(plan); });
  }
  void endWave() override {
    post([](MacTikCameraWindow* w) { w->endWave(); });
  }
  void holdExposure(bool hold) override {
    post([hold](MacTikCameraWindow* w) { w->lock(hold); });
  }

 private:
  template <typename F>
  void post(F f) {
    MacTikCameraWindow* w = window_;
    // Queued whichever thread calls, so requests keep their order and the loop never runs window
    // code inside its own call. With w as the context object, Qt discards calls still waiting when
    // the window is destroyed.
    QMetaObject::invokeMethod(w, [w, f] { f(w); }, Qt::QueuedConnection);
  }
  MacTikCameraWindow* window_;
};

MacTikCameraWindow::MacTikCameraWindow(bool mayLearn, std::unique_ptr<camera::FrameSource> source,
                                       Finish finish, const CameraServices& services)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      services_(services),
      source_(std::move(source)),
      finish_(std::move(finish)),
      relay_(std::make_unique<Relay>(this)) {
  setObjectName(QStringLiteral("tikCamera"));
  setWindowTitle(QStringLiteral("TIRLU"));
  setFixedSize(kWidth, kHeight);
  setAutoFillBackground(true);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  build();

  // The loop holds a reference to the relay and the queue's callback a bare pointer to the loop,
  // so the relay must exist before the loop and the loop before the queue.
  loop_ = std::make_unique<TikCameraLoop>(mayLearn, *relay_, services_.standard, services_.clock, services_.coin);
  TikCameraLoop* loop = loop_.get();
  queue_ = std::make_unique<camera::CameraQueue>(
      "vamsu.mactikcamera", [loop](const QImage& frame) { loop->captureOutput(frame); }, services_.queueMode);
  // The queue's first work: the stored pairing and the recognition's
  // engines, made on the thread that uses them.
  auto makeRecognition = services_.recognition;
  queue_->post([loop, makeRecognition] { loop->prepare(makeRecognition ? makeRecognition() : nullptr); });
  // Access is the system's to decide before a window opens; the answer
  // still comes back through the event loop, as a permission question's
  // would, so a touch cancelled before it never starts the camera.
  QMetaObject::invokeMethod(this, [this] { start(); }, Qt::QueuedConnection);
}

MacTikCameraWindow::~MacTikCameraWindow() {
  // The camera's thread goes first: nothing of the loop may run while the
  // window comes apart.
  if (sourceRunning_) source_->stop();
  queue_.reset();
  // The timer callbacks capture this, so none may fire once the window is gone.
  for (TimerId id : pending_) services_.timers.cancel(id);
  if (timer_) services_.timers.cancel(timer_);
}

void MacTikCameraWindow::build() {
  preview_ = new CameraPreview(this);
  preview_->setGeometry(rect());
  // Later children lie above earlier ones: the wash whitens the preview but leaves the guide, the
  // texts and the button, all made after it, uncovered.
  wash_ = new CameraWash(this);
  wash_->setGeometry(rect());
  guide_ = new CameraGuide(this);
  guide_->setGeometry(fromBottom(210, 150, 300, 300));

  const auto line = [this](QRect frame, int size, QFont::Weight weight, QColor color) {
    auto* label = new QLabel(this);
    QFont font = label->font();
    font.setPixelSize(size);
    font.setWeight(weight);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setGeometry(frame);
    shadowed(label);
    return label;
  };
  label_ = line(fromBottom(20, 560, 680, 34), 24, QFont::DemiBold, Qt::white);
  QColor dimmed(Qt::white);
  dimmed.setAlphaF(0.8f);
  sub_ = line(fromBottom(20, 530, 680, 25), 15, QFont::Normal, dimmed);

  cancel_ = new QPushButton(CameraTexts::cancel(), this);
  QFont font = cancel_->font();
  font.setPixelSize(15);
  font.setWeight(QFont::DemiBold);
  cancel_->setFont(font);
  cancel_->setGeometry(fromBottom(280, 24, 160, 36));
  cancel_->setFocusPolicy(Qt::NoFocus);
  connect(cancel_, &QPushButton::clicked, this, [this] { end(QStringLiteral("weg")); });
}

void MacTikCameraWindow::start() {
  if (!finish_) return;  // cancelled before the camera was asked for
  TikCameraLoop* loop = loop_.get();
  camera::CameraQueue* queue = queue_.get();
  CameraPreview* preview = preview_;
  // The callback captures the queue and the preview directly, so the source has to be stopped
  // before either is destroyed, as the destructor does.
  const bool started = source_->start([queue, preview](const QImage& frame) {
    queue->offer(frame);
    preview->offer(frame);
  });
  // sourceRunning_ is still false here, so end does not stop a camera that never started.
  if (!started) return end(QStringLiteral("kanNiet"));
  sourceRunning_ = true;
  // Posted after the constructor's prepare, and run on the queue because the loop's state belongs
  // to that thread.
  queue_->post([loop] { loop->restart(); });
}

void MacTikCameraWindow::say(const QString& title, const QString& subtitle) {
  label_->setText(title);
  sub_->setText(subtitle);
}

void MacTikCameraWindow::succeed() {
  guide_->setBorderColor(kSuccessGreen);
  say(CameraTexts::success(), QString());
  // The green border and the text stay for 600 ms. Until then finish_ is still set, so a cancel in
  // that time reports "weg" and the later "ok" reports nothing.
  endAfter(QStringLiteral("ok"), 0.6);
}

void MacTikCameraWindow::endAfter(const QString& result, double seconds) {
  const auto delay = std::chrono::milliseconds(std::lround(seconds * 1000));
  pending_.push_back(services_.timers.start(delay, [this, result] { end(result); }));
}

void MacTikCameraWindow::end(const QString& result) {
  // Taken out before anything else, so a second call, from a delayed ending or from closing the
  // window, finds no callback. The explicit null is needed because a moved-from std::function is
  // left in an unspecified state.
  Finish finish = std::move(finish_);
  finish_ = nullptr;
  TikCameraLoop* loop = loop_.get();
  // The loop is stopped by a request on its own queue, not directly from the UI thread.
  queue_->post([loop] { loop->stop(); });
  if (sourceRunning_) {
    source_->stop();
    sourceRunning_ = false;
  }
  // sourceRunning_ is already false, so the exposure release inside does not reach the stopped
  // camera.
  endWave();
  if (isVisible()) hide();
  // Called last, since the owner's callback may arrange for this window's deletion.
  if (finish) finish(result);
}

void MacTikCameraWindow::closeEvent(QCloseEvent* event) {
  // Closing counts as cancelling. After an earlier end the callback is gone, so no second result
  // is sent.
  end(QStringLiteral("weg"));
  event->accept();
}

void MacTikCameraWindow::keyPressEvent(QKeyEvent* event) {
  // Escape is the cancel button's key: nothing in the window takes the
  // keyboard, so every key comes here.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    cancel_->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void MacTikCameraWindow::startOverlay(const std::vector<float>& plan) {
  // The loop's request may be carried out after end, and would then start a timer that nothing
  // stops before the destructor.
  if (!finish_) return;
  wavePlan_ = plan;
  waveStart_ = services_.clock.seconds();
  // A new wave replaces the running timer, so only one chain of ticks exists.
  if (timer_) services_.timers.cancel(timer_);
  timer_ = services_.timers.start(kOverlayTick, [this] { overlayTick(); });
}

void MacTikCameraWindow::overlayTick() {
  // The timer that called has fired, so its id is dropped. Each tick starts the next one, also
  // after the plan's last level, until endWave cancels the chain.
  timer_ = 0;
  // Computed from the clock and not from a count of ticks, so late ticks do not stretch the wave.
  // 0.25 s into a plan beginning with 1 the level is 0.5 and the opacity 0.425.
  const double opacity =
      static_cast<double>(FlashTest::level(wavePlan_, services_.clock.seconds() - waveStart_)) * FlashTest::kOpacity;
  wash_->setOpacity(opacity);
  source_->screenLight(opacity);
  timer_ = services_.timers.start(kOverlayTick, [this] { overlayTick(); });
}

// Also called by end when no wave is running, so each step must work without one.
void MacTikCameraWindow::endWave() {
  if (timer_) {
    services_.timers.cancel(timer_);
    timer_ = 0;
  }
  wash_->setOpacity(0);
  source_->screenLight(0);
  lock(false);
}

void MacTikCameraWindow::lock(bool locked) {
  // A request queued before end may arrive after the camera has stopped, and is then ignored.
  if (sourceRunning_) source_->holdExposure(locked);
}

}  // namespace vamsu::host
