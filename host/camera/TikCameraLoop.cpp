/*
 * Turns camera frames into a verdict on a touchpoint, as a state machine that keeps each phase's
 * data inside phase_. captureOutput hands a frame to the routine of the current phase: search
 * scores sightings until the flash test starts, or moves to learning, where background and object
 * gather prints for finishPairing to store. wave samples the flash test and leads to succeed or
 * failOrRetry. The loop begins in Done, where frames do nothing, so prepare and then restart must
 * run before any frame counts.
 */
#include "host/camera/TikCameraLoop.h"

#include <QStringList>

#include <algorithm>

#include "host/camera/CameraNote.h"
#include "host/camera/CameraTexts.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/time/MonotonicClock.h"

namespace vamsu::host {
namespace {

// Start value for a minimum, and the result when no print could be made: it lies below no finite
// threshold, so a missing print is not taken for a match.
constexpr float kFar = std::numeric_limits<float>::max();

// A list in a note: ["a", "b"].
QString listed(const std::vector<QString>& texts) {
  QStringList quoted;
  for (const QString& text : texts) quoted << QLatin1Char('"') + text + QLatin1Char('"');
  return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

std::vector<QString> firstTwo(const std::vector<QString>& texts) {
  return {texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(2, texts.size()))};
}

}  // namespace

TikCameraLoop::TikCameraLoop(bool mayLearn, LoopWindow& window, PreferenceStore& standard,
                             const MonotonicClock& clock, std::function<bool()> coin)
    : mayLearn_(mayLearn), window_(window), standard_(standard), clock_(clock), coin_(std::move(coin)) {}

void TikCameraLoop::prepare(std::unique_ptr<TikRecognition> recognition) {
  recognition_ = std::move(recognition);
  pairing_ = MacTikCameraStore::load(standard_);
}

void TikCameraLoop::restart() {
  const double now = clock_.seconds();
  if (learning_ && !pairing_) {
    phase_ = Empty{now, {}};
    window_.say(CameraTexts::backgroundTitle(), CameraTexts::backgroundSubtitle());
    return;
  }
  lastNote_ = now;
  phase_ = Find{0, now};
  window_.say(CameraTexts::holdTitle(), CameraTexts::holdSubtitle());
}

void TikCameraLoop::captureOutput(const QImage& frame) {
  if (frame.isNull() || !recognition_) return;
  const double now = clock_.seconds();
  // Each phase works on its own copy and stores what it keeps, so a routine
  // that moves to another phase on the way is never written over.
  if (auto* empty = std::get_if<Empty>(&phase_)) {
    background(std::move(*empty), frame, now);
  } else if (auto* held = std::get_if<Object>(&phase_)) {
    object(std::move(*held), frame, now);
  } else if (auto* find = std::get_if<Find>(&phase_)) {
    search(*find, frame, now);
  } else if (auto* w = std::get_if<Wave>(&phase_)) {
    wave(std::move(*w), frame, now);
  }
}

void TikCameraLoop::background(Empty empty, const QImage& frame, double now) {
  // captureOutput moved the prints out of phase_, so an exit that stays in this phase has to put
  // them back, or those gathered so far are lost.
  const auto keep = [&] { phase_ = std::move(empty); };
  if (!(now - empty.started > kBackgroundWait) || !(now - lastPrint_ > kBackgroundStep)) return keep();
  lastPrint_ = now;
  // On true phase_ already holds a new search, which keep would overwrite.
  if (wordAfterAll(frame, now)) return;
  if (auto print = recognition_->featurePrint(frame, camera::Orientation::up)) {
    empty.prints.push_back(std::move(*print));
  }
  if (empty.prints.size() < kBackgroundPrints) return keep();
  phase_ = Object{now, {}, std::move(empty.prints)};
  window_.say(CameraTexts::objectTitle(), CameraTexts::objectSubtitle());
}

void TikCameraLoop::object(Object held, const QImage& frame, double now) {
  const auto keep = [&] { phase_ = std::move(held); };
  if (!(now - lastPrint_ > kObjectStep)) return keep();
  auto print = recognition_->featurePrint(frame, camera::Orientation::up);
  if (!print) return keep();
  // Set only once a print was made, so after a frame without one the next frame is tried at once.
  lastPrint_ = now;
  if (wordAfterAll(frame, now)) return;
  const float d = MacTikCameraStore::minDistance(*recognition_, *print, held.background);
  const float limit = kObjectSpread * MacTikCameraStore::spread(*recognition_, held.background);
  // A print counts as an object when its distance from the background exceeds the larger of the
  // floor and 2.5 times the spread: a spread of 0.04 gives 0.1, so 0.15 holds; a spread of 0.1
  // gives 0.25.
  if (limit <= kObjectFloor ? d > kObjectFloor : d > limit) held.prints.push_back(std::move(*print));
  // held is a local, so the references passed here stay valid while finishPairing replaces phase_.
  if (held.prints.size() >= kObjectPrints) return finishPairing(held.prints, held.background);
  if (now - held.started > kPairingLimit) {
    CameraNote::note(QStringLiteral("koppelen: te weinig beelden met iets in het vak: %1").arg(held.prints.size()));
    return failOrRetry(CameraTexts::pairFailed());
  }
  keep();
}

void TikCameraLoop::search(Find find, const QImage& frame, double now) {
  if (!(now - lastPrint_ > kSearchStep)) return;
  lastPrint_ = now;
  const TikTekst::Seen seen = recognition_->look(frame, std::nullopt);
  // Letters add 2, a near print adds 1, and a miss takes 1 off, down to 0. The flash test needs
  // more than 2, so from 0 it takes two readings in a row (2, 4) or three near prints (1, 2, 3).
  if (seen.found) {
    textOrientation_ = seen.orientation;
    find.score += 2;
  } else if (pairing_) {
    const float d = nearest(frame, *pairing_);
    bestSeen_ = std::min(bestSeen_, d);
    find.score = d < pairing_->threshold ? find.score + 1 : std::max(0, find.score - 1);
  } else {
    find.score = std::max(0, find.score - 1);
  }
  for (const QString& text : firstTwo(seen.texts)) {
    readSeen_.push_back(seen.darkOnLight ? text + QStringLiteral(" (donker op licht)") : text);
  }
  if (now - lastNote_ > kNoteEvery || find.score > kWaveScore) {
    const std::vector<QString> lastSix(readSeen_.end() - std::min<std::ptrdiff_t>(6, std::ssize(readSeen_)),
                                       readSeen_.end());
    const QString nearestPart =
        pairing_ ? QString::asprintf(", beeld dichtstbij %.2f (drempel %.2f)", double(bestSeen_),
                                     double(pairing_->threshold))
                 : QStringLiteral(", geen koppeling");
    CameraNote::note(QStringLiteral("zoeken: gelezen ") + listed(lastSix) + nearestPart +
                     QStringLiteral(", stand %1").arg(find.score));
    lastNote_ = now;
    bestSeen_ = kFar;
    readSeen_.clear();
    // startWave has set the Wave phase; going on would overwrite it with find below.
    if (find.score > kWaveScore) return startWave();
  }
  // since is the start of the search, not the last sighting: after 12 s, the first step that
  // leaves the score at 0 turns to learning.
  if (mayLearn_ && !pairing_ && find.score == 0 && now - find.since > kLearnAfter) {
    learning_ = true;
    return restart();
  }
  phase_ = find;
}

bool TikCameraLoop::wordAfterAll(const QImage& frame, double now) {
  if (!(now - lastLook_ > kLookEvery)) return false;
  lastLook_ = now;
  const TikTekst::Seen seen = recognition_->look(frame, std::nullopt);
  if (!seen.found) return false;
  CameraNote::note(QStringLiteral("zoeken: tijdens het leren alsnog gelezen ") + listed(firstTwo(seen.texts)));
  textOrientation_ = seen.orientation;
  learning_ = false;
  lastNote_ = now;
  // With a score of 2, one more hit in search, by letters or by print, is enough to start the
  // flash test.
  phase_ = Find{2, now};
  window_.say(CameraTexts::holdTitle(), CameraTexts::holdSubtitle());
  return true;
}

// The pairing's prints were made upright, while the touchpoint may now be held turned, so each
// orientation is tried and the smallest distance counts.
float TikCameraLoop::nearest(const QImage& frame, const MacTikCameraStore::Pairing& pairing) {
  float result = kFar;
  for (camera::Orientation way : camera::kOrientations) {
    if (auto print = recognition_->featurePrint(frame, way)) {
      result = std::min(result, MacTikCameraStore::minDistance(*recognition_, *print, pairing.prints));
    }
  }
  return result;
}

void TikCameraLoop::finishPairing(const std::vector<camera::FeaturePrint>& prints,
                                  const std::vector<camera::FeaturePrint>& background) {
  const MacTikCameraStore::Made made = MacTikCameraStore::makePairing(*recognition_, prints, background);
  CameraNote::note(QString::asprintf("koppelen: %d van %d beelden, onderling %.2f, achtergrond %.2f",
                                     static_cast<int>(made.kept.size()), static_cast<int>(prints.size()),
                                     double(made.spread), double(made.background)));
  if (!made.threshold) return failOrRetry(CameraTexts::pairFailed());
  MacTikCameraStore::Pairing pairing{made.kept, *made.threshold};
  MacTikCameraStore::save(standard_, pairing);
  pairing_ = std::move(pairing);
  learning_ = false;
  restart();
}

// Pairing and flash failures share one count: two allow a new try, the third ends the touch. The
// phase is set here and not through restart, whose own text would replace the message.
void TikCameraLoop::failOrRetry(const QString& message) {
  ++attempts_;
  if (attempts_ < kTries) {
    window_.say(message, CameraTexts::retry());
    const double now = clock_.seconds();
    if (learning_ && !pairing_) {
      // The new background phase takes its first print more than 2 s on.
      phase_ = Empty{now + 1.0, {}};
    } else {
      lastNote_ = now;
      phase_ = Find{0, now};
    }
    return;
  }
  phase_ = Done{};
  window_.say(message, QString());
  window_.endAfter(QStringLiteral("weg"), kEndAfterFailure);
}

void TikCameraLoop::succeed() {
  phase_ = Done{};
  standard_.set(MacTikCameraStore::kKnownKey, PrefValue(true));
  window_.succeed();
}

void TikCameraLoop::startWave() {
  std::vector<float> plan = FlashTest::drawPlan(coin_);
  // The clock is read again because recognition has run since the frame's time was taken, and the
  // samples are timed from this start.
  phase_ = Wave{clock_.seconds(), plan, {}, 0};
  window_.say(CameraTexts::holdStill(), QString());
  window_.holdExposure(true);
  window_.startOverlay(plan);
}

// Prints are tried only when the letters fail. Their limit is looser than in search: a threshold
// of 0.4 admits distances below 0.6 here.
bool TikCameraLoop::stillThere(const QImage& frame) {
  if (textOrientation_ && recognition_->look(frame, textOrientation_).found) return true;
  return pairing_ && nearest(frame, *pairing_) < kWavePrintMargin * pairing_->threshold;
}

void TikCameraLoop::wave(Wave w, const QImage& frame, double now) {
  const double elapsed = now - w.started;
  w.samples.push_back({elapsed, FlashTest::luminance(FlashTest::meanColor(frame))});
  if (now - lastPrint_ > kWaveCheckEvery) {
    if (stillThere(frame)) ++w.seen;
    // Read anew after the check, so the time recognition took does not count towards the next
    // interval.
    lastPrint_ = clock_.seconds();
  }
  if (!(elapsed > FlashTest::kLevels * FlashTest::kLevelSeconds)) {
    phase_ = std::move(w);
    return;
  }
  // The verdict, at the first frame past the plan's end.
  phase_ = Done{};
  const FlashTest::Measure m = FlashTest::measure(w.plan, w.samples);
  const bool real = FlashTest::followed(m);
  // Two sightings during the flashes are enough; with fewer, this last frame is checked too, and a
  // hit there suffices even after none.
  const bool still = w.seen >= 2 || stillThere(frame);
  CameraNote::note(QString::asprintf("golf: samenhang %.2f, helling %.1f, onderweg gezien %d keer, echt %s, er nog %s",
                                     double(m.corr), double(m.slope), w.seen, real ? "ja" : "nee",
                                     still ? "ja" : "nee"));
  window_.endWave();
  if (real && still) return succeed();
  failOrRetry(CameraTexts::flashFailed());
}

}  // namespace vamsu::host
