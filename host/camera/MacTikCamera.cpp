#include "host/camera/MacTikCamera.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "host/camera/CameraTexts.h"
#include "host/camera/MacTikCameraStore.h"
#include "lock/core/ZuveziCore.h"
#include "lock/core/ZuveziKeys.h"
#include "platform/camera/FrameSource.h"
#include "platform/prefs/PreferenceStore.h"

namespace vamsu::host {

MacTikCamera::MacTikCamera(Services services) : services_(std::move(services)) {}

MacTikCamera::~MacTikCamera() { delete window_.data(); }

bool MacTikCamera::paired() const { return MacTikCameraStore::paired(services_.standard); }

void MacTikCamera::run(std::function<void(const QString& result)> done) {
  // Never inside the caller's own call, also when it is on the UI thread.
  QMetaObject::invokeMethod(this, [this, done = std::move(done)] { runNow(done); }, Qt::QueuedConnection);
}

void MacTikCamera::runNow(std::function<void(const QString& result)> done) {
  std::unique_ptr<camera::FrameSource> source = services_.frames();
  switch (source->access()) {
    case camera::FrameSource::Access::noDevice:
      return alert(CameraTexts::noCamera(), [done] { done(QStringLiteral("kanNiet")); });
    case camera::FrameSource::Access::denied:
      return alert(CameraTexts::noAccess(), [done] { done(QStringLiteral("kanNiet")); });
    case camera::FrameSource::Access::granted:
      break;
  }
  // A touch under way ends with "weg" before the new window is made.
  if (window_) window_->end(QStringLiteral("weg"));

  QPointer<MacTikCamera> self(this);
  auto* window = new MacTikCameraWindow(
      mayLearn(), std::move(source),
      [self, done](const QString& result) {
        if (self && self->window_) {
          self->window_->deleteLater();
          self->window_ = nullptr;
        }
        done(result);
      },
      services_.window);
  window_ = window;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
  }
  window->show();
  window->raise();
  window->activateWindow();
}

bool MacTikCamera::mayLearn() {
  // Pairing is for a first touchpoint only: never once a camera touch has
  // succeeded here, nor while a lock holds, whose touch-out a new pairing
  // would otherwise let any card make.
  if (services_.standard.boolValue(MacTikCameraStore::kKnownKey).value_or(false)) return false;
  lock::ZuveziCore& core = services_.core;
  if (core.defaults.flag(lock::keys::active)) return false;
  return !core.routineLock(core.trustedNow()).has_value();
}

void MacTikCamera::alert(const QString& message, std::function<void()> closed) {
  auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("TIRLU"), message);
  box->setObjectName(QStringLiteral("tikCameraAlert"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::ApplicationModal);
  box->addButton(CameraTexts::ok(), QMessageBox::AcceptRole);
  // Modal to the whole application without a nested event loop: the
  // answer comes back through `finished`.
  connect(box, &QMessageBox::finished, this, [closed = std::move(closed)](int) { closed(); });
  box->open();
}

}  // namespace vamsu::host
