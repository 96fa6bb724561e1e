/*
 * Writes the program row of a new study and the period or course rows under it. Both setups run as
 * one chain of futures: insert the program, re-read `programs`, find the new row's id in that
 * list, insert the child rows, re-read their table, then tell `settingsChanged` and answer true. A
 * failed insert skips the steps after it and lands in the closing `recover`, which sets the error
 * text and answers false. The steps test a shared copy of `alive_` before they touch members,
 * because the store may be destroyed while the backend works.
 */
#include "app/data/AppError.h"
#include "app/data/store/AppStore.h"
#include "app/data/study/LocalBackend.h"
#include "app/l10n/AppLocalizations.h"

// The first start: a study programme with its periods, or the focus-only
// programme with its activities. Rows go straight to the backend, one after
// another; a failure leaves the rows made before it.
namespace vamsu::app {

Future<bool> AppStore::setupProgram(const std::optional<QString>& institution, const QString& name,
                                    const std::vector<QString>& periodNames, bool trees, int years) {
  // Set before the first insert; the `recover` step clears it again when the setup fails.
  aiStepOffer_ = !aiStepSeen_;
  Json row{{"name", name.toStdString()}};
  if (institution) row["institution"] = institution->toStdString();
  row["years"] = years;
  row["trees"] = trees;
  const auto alive = alive_;
  return backend_.insert("programs", row)
      .then([this, trees, alive](const Done&) {
        if (*alive) treesSetting_ = trees;
        return *alive ? load("programs") : done();
      })
      .then([this, name, periodNames, alive](const Done&) {
        if (!*alive) return done();
        std::optional<QString> programId;
        // The id comes from the re-read list, matched by name; if several programs share the name,
        // the last one wins. Without a match no period is inserted.
        for (const Program& p : *programs_) {
          if (p.name == name) programId = p.id;
        }
        Future<Done> chain = done();
        if (!programId) return chain;
        for (std::size_t i = 0; i < periodNames.size(); ++i) {
          Json period{{"program_id", programId->toStdString()},
                      {"number", static_cast<int>(i) + 1},
                      {"name", periodNames[i].toStdString()}};
          // Each insert starts only once the one before it has succeeded, so the first failure
          // stops the rest.
          chain = chain.then([this, period](const Done&) { return backend_.insert("periods", period); });
        }
        return chain.then([this](const Done&) { return load("periods"); });
      })
      .then([this, alive](const Done&) {
        if (*alive) tell(&AppStore::settingsChanged);
        return true;
      })
      .recover([this, alive](std::exception_ptr failure) {
        if (*alive) {
          aiStepOffer_ = false;
          setError(friendlyError(failure));
        }
        return false;
      });
}

Future<bool> AppStore::setupFocus(const std::vector<QString>& givenNames, bool trees) {
  std::vector<QString> names = givenNames;
  if (names.empty()) {
    names.push_back(pick(QStringLiteral("Focus"), QStringLiteral("Focus"), QStringLiteral("Focus"),
                         QStringLiteral("Fokus")));
  }
  const Json row{{"name", "Focus"}, {"years", 1}, {"kind", "focus"}, {"trees", trees}, {"general_moved", true}};
  const auto alive = alive_;
  return backend_.insert("programs", row)
      .then([this, trees, alive](const Done&) {
        if (*alive) treesSetting_ = trees;
        return *alive ? load("programs") : done();
      })
      .then([this, names, alive](const Done&) {
        if (!*alive) return done();
        std::optional<QString> programId;
        for (const Program& p : *programs_) {
          // Matched by `focusOnly()` and not by name; the last match wins.
          if (p.focusOnly()) programId = p.id;
        }
        Future<Done> chain = done();
        for (std::size_t i = 0; i < names.size(); ++i) {
          Json course = Json::object();
          // Without a match the courses are still inserted, just with no `program_id`.
          if (programId) course["program_id"] = programId->toStdString();
          course["name"] = names[i].toStdString();
          // Colours repeat after ten: the eleventh name (i = 10) gets 0 again.
          course["color"] = static_cast<int>(i % 10);
          // Gives 10, 20, 30, which leaves nine free values between neighbours.
          course["sort"] = 10 * (static_cast<int>(i) + 1);
          course["status"] = "busy";
          chain = chain.then([this, course](const Done&) { return backend_.insert("courses", course); });
        }
        return chain.then([this](const Done&) { return load("courses"); });
      })
      .then([this, alive](const Done&) {
        if (*alive) tell(&AppStore::settingsChanged);
        return true;
      })
      .recover([this, alive](std::exception_ptr failure) {
        if (*alive) setError(friendlyError(failure));
        return false;
      });
}

}  // namespace vamsu::app
