/*
 * Builds the display state of a session at one moment from its phase, manual break and countdown.
 * The status line is chosen first and may then be replaced by the countdown's stop time; the
 * remaining fields are filled independently of it.
 */
#include "app/data/focusmodel/FocusSession.h"
#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"

namespace vamsu::app {
namespace {

// Local hour and minute as "9:05".
QString hm(Moment m) {
  const LocalClock c = localClockOf(m);
  return fmtTime(c.hour * 60 + c.minute);
}

}  // namespace

FocusView FocusSession::viewAt(Moment t) const {
  const FocusPhase p = phaseAt(t);
  const std::optional<FocusBreak> b = breakAt(t);

  FocusView view;
  // Tested first because a break's phase also has an end and would otherwise read as an ordinary
  // pause.
  if (b) {
    const QString x = fmtClock(left(b->end, t));
    view.line = tr4("Pauze · nog ", "Break · ", "Pause · encore ", "Pause · noch ") + x +
                tr4("", " left", "", "");
  } else if (!p.to) {
    view.line = tr4("Sinds ", "Since ", "Depuis ", "Seit ") + hm(start);
  } else if (p.isFocus) {
    view.line = tr4("Blok ", "Block ", "Bloc ", "Block ") + QString::number(p.index + 1) +
                tr4(" · tot ", " · until ", " · jusqu’à ", " · bis ") + hm(*p.to);
  } else {
    view.line = tr4("Pauze · tot ", "Break · until ", "Pause · jusqu’à ", "Pause · bis ") + hm(*p.to);
  }
  // The stop time takes over once no phase change comes before it: with a block until 10:50, a
  // stop at 10:50 shows, one at 11:00 does not yet.
  if (stopAt && !b && (!p.to || *stopAt <= *p.to)) {
    view.line = tr4("Stopt om ", "Stops at ", "Fin à ", "Endet um ") + hm(*stopAt);
  }
  // During a break the countdown shows what will be left when it ends.
  if (stopAt) view.left = left(*stopAt, b ? b->end : t);
  view.focus = focusAt(t);
  view.progress = p.progress(t);
  view.inPause = !p.isFocus;
  view.slot = slot;
  if (b) view.breakEnd = b->end;
  return view;
}

}  // namespace vamsu::app
