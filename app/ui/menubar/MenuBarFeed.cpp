/*
 * Gathers the focus session, course, theme and a just-stopped session into one snapshot for the
 * menu bar, and passes commands from there back to the focus control. While attached, session
 * changes, ticks, theme changes and a new system palette each lead to push, which builds the
 * snapshot afresh and hands it to the channel. The snapshot itself is computed without changing
 * state; push alone also runs the timer that ends the stop note.
 */
#include "app/ui/menubar/MenuBarFeed.h"

#include <QCoreApplication>
#include <QEvent>

#include "app/core/Bound.h"
#include "app/data/store/focus/FocusChoice.h"
#include "app/data/store/focus/FocusLengths.h"
#include "app/data/store/focus/FocusTicker.h"
#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"
#include "app/ui/focusparts/FocusTexts.h"
#include "app/ui/theme/AppColors.h"

namespace vamsu::app {
namespace {

// The alpha is forced to full, so #102030 becomes 0xFF102030. The value is unsigned before it is
// widened, which keeps the result positive.
std::int64_t argb(const QColor& color) { return static_cast<std::int64_t>(color.rgba() | 0xFF000000u); }

QString shownName(const Course& course) {
  return course.shortName && !course.shortName->isEmpty() ? *course.shortName : course.name;
}

// The time left when the view has one, else its focus time.
QString clockOf(const FocusView& view) { return fmtClock(view.left.value_or(view.focus)); }

}  // namespace

QString otherDeviceLabel(const QString& device) {
  QString word;
  if (device == QStringLiteral("iphone")) {
    word = QStringLiteral("iPhone");
  } else if (device == QStringLiteral("ipad")) {
    word = QStringLiteral("iPad");
  } else if (device == QStringLiteral("mac")) {
    word = tr4("computer", "computer", "ordinateur", "Computer");
  } else {
    // Any device word not matched above ends up here, an empty one included.
    word = QStringLiteral("Web");
  }
  return tr4("Op je ", "On your ", "Sur votre ", "Auf deinem ") + word;
}

MenuBarFeed::MenuBarFeed(FocusControl& focus, const FocusChoice& choice, const FocusLengths& lengths,
                         FocusTicker& ticker, ThemeSetting& look, MenuBarMenu* menu,
                         std::function<void(const QString&)> edit, std::function<Brightness()> platform, Send send,
                         QObject* parent)
    : QObject(parent),
      focus_(focus),
      choice_(choice),
      lengths_(lengths),
      ticker_(ticker),
      look_(look),
      menu_(menu),
      edit_(std::move(edit)),
      platform_(std::move(platform)),
      channel_(std::move(send)) {
  commands_.start = bound(this, [this] {
    // Only a session of this device blocks a start; one mirrored from another device does not stop
    // the call here.
    if (!focus_.ownSession()) focus_.startFocus();
  });
  commands_.stop = bound(this, [this] { focus_.stopFocus(); });
  commands_.edit = bound(this, [this](const QString& word) {
    if (edit_) edit_(word);
  });
  commands_.menu = menu_;
}

MenuBarFeed::~MenuBarFeed() { detach(); }

void MenuBarFeed::attach() {
  if (attached_) return;
  attached_ = true;
  channel_.listen(commands_);
  connections_ << connect(&focus_, &FocusControl::focusChanged, this, &MenuBarFeed::push)
               << connect(&ticker_, &FocusTicker::tickChanged, this, &MenuBarFeed::push)
               << connect(&look_, &ThemeSetting::changed, this, &MenuBarFeed::push);
  // The palette event is sent to the application object, so the filter sits there and not on a
  // window.
  QCoreApplication::instance()->installEventFilter(this);
  push();
}

void MenuBarFeed::detach() {
  if (!attached_) return;
  attached_ = false;
  for (const auto& c : connections_) disconnect(c);
  connections_.clear();
  // The application object may already be gone when this runs at shutdown.
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
  if (notice_) focus_.timers().cancel(notice_);
  notice_ = 0;
  channel_.stopListening();
}

bool MenuBarFeed::eventFilter(QObject* watched, QEvent* event) {
  // The system's look changed: the palette of an automatic look with it.
  if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) push();
  // False lets every event go on to its receiver; this filter only listens.
  return false;
}

// A session of this device goes before a mirrored one, so the rest of the snapshot describes one
// session only.
std::optional<FocusSession> MenuBarFeed::session() const {
  if (auto own = focus_.ownSession()) return own;
  return focus_.mirroredSession();
}

std::optional<QString> MenuBarFeed::courseLabel(const std::optional<FocusSession>& session) const {
  // The chosen focus course comes first; the name carried by the session helps when there is no
  // such course.
  if (const auto course = focus_.focusCourse()) return shownName(*course);
  if (session && session->courseName) return session->courseName;
  return std::nullopt;
}

void MenuBarFeed::push() {
  const auto stopped = focus_.focusStopped();
  // Push also runs on every tick, so the timer is touched only when the note differs from the one
  // last seen. Otherwise each tick would start the wait afresh and the note would stay.
  if (stopped != stoppedSeen_) {
    stoppedSeen_ = stopped;
    if (notice_) focus_.timers().cancel(notice_);
    notice_ = 0;
    if (stopped) {
      // The store keeps the note for 4 s but tells nobody when it goes.
      notice_ = focus_.timers().start(FocusControl::kStopNoteFor, [this] {
        notice_ = 0;
        // Cleared before the nested push, which then sees that the note is gone, starts no new
        // timer and sends the snapshot without it.
        focus_.clearFocusStopped();
        push();
      });
    }
  }
  channel_.show(shown());
}

MenuBarShown MenuBarFeed::shown() const {
  const auto s = session();
  const auto label = courseLabel(s);
  const auto view = focus_.focusView();
  const auto stopped = focus_.focusStopped();

  // The first that applies wins: a running view, the cap, then the stop note. With none of them
  // the title stays empty.
  QString title;
  if (view) {
    title = clockOf(*view);
    if (label) title += QStringLiteral("  ") + *label;
  } else if (focus_.capped()) {
    title = tr4("Klaar", "Done", "Terminé", "Fertig");
  } else if (stopped) {
    title = focusStoppedDigits(stopped->minutes);
    if (stopped->course) title += QStringLiteral(" · ") + *stopped->course;
  }

  QString start;
  if (!s || s->mine) {
    start = tr4("Start", "Start", "Démarrer", "Start");
    if (label) start += QStringLiteral(" · ") + *label;
  } else {
    start = otherDeviceLabel(s->device);
  }

  MenuBarShown out;
  out.running = focus_.focusRunning();
  out.title = title;
  out.start = start;

  // The panel.
  const std::optional<Course> course = s ? choice_.courseOf(s->courseId) : choice_.defaultFocusCourse();
  const AppColors& palette =
      look_.brightness(platform_ ? platform_() : Brightness::Light) == Brightness::Dark ? AppColors::dark()
                                                                                           : AppColors::light();

  QString clock;
  if (view) {
    // Unlike the title, the panel's clock is never left out: with no view and no stop note it
    // shows the length of the next block.
    clock = clockOf(*view);
  } else if (stopped) {
    clock = focusStoppedDigits(stopped->minutes);
  } else {
    clock = focusLengthDigits(lengths_.blockMinutes());
  }
  const QString subject = course ? shownName(*course) : s && s->courseName ? *s->courseName : focusNoCourseLabel();

  QString line;
  if (s && s->mine) {
    line = view ? view->line : QString();
  } else if (s) {
    line = otherDeviceLabel(s->device);
  }
  const bool elsewhere = s && !s->mine;

  out.clock = clock;
  out.course = subject;
  // 0 means no course colour; a real one cannot be 0, because argb sets the alpha bits.
  out.colour = course ? argb(palette.course(course->color)) : 0;
  out.palette = {argb(palette.surface), argb(palette.text),   argb(palette.textSoft), argb(palette.line),
                 argb(palette.track),   argb(palette.button), argb(palette.onButton)};
  out.progress = view ? view->progress : 0.0;
  out.paused = view ? view->inPause : false;
  out.line = line;
  out.elsewhere = elsewhere;
  out.canStart = s ? false : focus_.focusCanStart();
  // Needs a session of this device that at this moment is not limited to stopping by a tap.
  out.canStop = s && s->mine && !s->tapOnlyAt(focus_.focusNow());
  return out;
}

void MenuBarFeed::handle(const std::string& method, const Json& argument) {
  MenuBarChannel::handle(commands_, method, argument);
}

}  // namespace vamsu::app
