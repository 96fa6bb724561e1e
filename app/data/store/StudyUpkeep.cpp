/*
 * Passes the focus names and the focus-only flag to the backend's dropGeneral and, once that has
 * settled, reloads programs, courses and study sessions side by side. A call during a pass gets
 * the future of that pass, so two passes do not overlap. The future is done when all three reloads
 * have settled.
 */
#include <algorithm>

#include "app/data/store/AppStore.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/study/LocalBackend.h"
#include "app/l10n/AppLocalizations.h"

// The one upkeep pass that gives the study its general activity.
namespace vamsu::app {
namespace {

// Done when every step has settled, failed or not.
Future<Done> allSettled(const std::vector<Future<Done>>& steps) {
  Future<Done> all;
  // The count starts at the full number before the first listen, so a step that has already
  // finished cannot complete the whole too early.
  auto left = std::make_shared<std::size_t>(steps.size());
  if (steps.empty()) all.complete(Done{});
  for (const Future<Done>& step : steps) {
    step.listen([all, left](const Done*, std::exception_ptr) {
      if (--*left == 0) all.complete(Done{});
    });
  }
  return all;
}

}  // namespace

Future<Done> AppStore::keepActivities() {
  if (!loaded_ || loadError_ || programs_->empty()) return done();
  if (activitiesRun_) return *activitiesRun_;
  follower_->settleOldChoice();
  const std::optional<Program> active = figures_->program();
  const bool focusOnly = active && active->focusOnly();
  const bool moved = std::any_of(programs_->begin(), programs_->end(), [](const Program& p) { return p.generalMoved; });
  // With courses present the pass goes on only for a focus-only active program while no program
  // has generalMoved set; one moved program among three is enough to stop here.
  if (!courses_->empty() && !(focusOnly && !moved)) return done();
  // The running session's healing is the focus side's.
  const QString word = pick(QStringLiteral("Focus"), QStringLiteral("Focus"), QStringLiteral("Focus"),
                            QStringLiteral("Fokus"));
  Future<Done> run =
      backend_.dropGeneral({QStringLiteral("focus"), QStringLiteral("fokus")}, focusOnly, word, "busy")
          .settled()
          .then(this, [this](const Done&) -> Future<Done> {
            return allSettled({load("programs"), load("courses"), load("study_sessions")});
          });
  activitiesRun_ = run;
  run.listen(this, [this](const Done*, std::exception_ptr) { activitiesRun_.reset(); });
  return run;
}

}  // namespace vamsu::app
