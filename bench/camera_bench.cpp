#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "host/camera/MacTikCameraStore.h"
#include "host/camera/TikCameraLoop.h"
#include "host/camera/TikRecognition.h"
#include "platform/camera/CameraQueue.h"
#include "platform/camera/FolderFrameSource.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/time/MonotonicClock.h"
#include "tests/support/TouchpointFrames.h"

// The camera's loop on a 30 frames a second recording of 1280×720, measured
// against that rate: the search's step (letters in four orientations, then
// four prints against the pairing) beside its interval of 0.25 s, and the
// frames the flash test samples beside the frames the camera gives.
namespace {

using namespace vamsu;
using namespace vamsu::host;
using Ticks = std::chrono::steady_clock;

struct QuietWindow final : LoopWindow {
  std::atomic<int> overlays{0};
  std::atomic<int> waveEnds{0};
  std::function<void()> onOverlay, onWaveEnd;
  void say(const QString&, const QString&) override {}
  void succeed() override {}
  void endAfter(const QString&, double) override {}
  void startOverlay(const std::vector<float>&) override {
    if (onOverlay) onOverlay();
    ++overlays;
  }
  void endWave() override {
    if (onWaveEnd) onWaveEnd();
    ++waveEnds;
  }
  void holdExposure(bool) override {}
};

struct SteppedClock final : MonotonicClock {
  double now = 0;
  double seconds() const override { return now; }
};

// A card before a busy wall, as the camera would see it in a few frames.
QImage cardFrame(double tilt, quint32 seed) {
  return testing::touchpointFrame(
      {.frame = {1280, 720}, .busy = true, .tilt = tilt, .blur = 0.8, .noise = 3, .seed = seed});
}

// The pairing of that card, made as the window makes one.
MacTikCameraStore::Pairing pairingOf(TikRecognition& recognition) {
  std::vector<camera::FeaturePrint> object, background;
  for (quint32 seed = 1; seed <= 24; ++seed) {
    object.push_back(*recognition.featurePrint(cardFrame(38 + seed % 5, seed), camera::Orientation::up));
  }
  for (quint32 seed = 1; seed <= 6; ++seed) {
    background.push_back(*recognition.featurePrint(
        testing::touchpointFrame({.card = false, .busy = true, .blur = 0.8, .noise = 3, .seed = seed}),
        camera::Orientation::up));
  }
  const auto made = MacTikCameraStore::makePairing(recognition, object, background);
  return {made.kept, made.threshold.value_or(0)};
}

// The worst step: a card leant too far to read, so the letters are looked
// for in all four orientations and then its prints taken in all four.
void BM_SearchStepAgainstItsInterval(benchmark::State& state) {
  QTemporaryDir folder;
  PreferenceStore standard(folder.filePath("standaard.json"));
  auto recognition = makeVisionRecognition();
  MacTikCameraStore::save(standard, pairingOf(*recognition));
  // Each step a frame of its own, as a camera gives: nothing learnt from one
  // frame serves the next.
  std::vector<QImage> frames;
  for (quint32 seed = 100; seed < 120; ++seed) frames.push_back(cardFrame(40, seed));
  std::size_t next = 0;
  SteppedClock clock;
  QuietWindow window;
  TikCameraLoop loop(false, window, standard, clock);
  loop.prepare(std::move(recognition));
  double total = 0;
  for (auto _ : state) {
    loop.restart();
    clock.now += 0.3;  // past the step's interval: this frame is a step
    const auto t = Ticks::now();
    loop.captureOutput(frames[next++ % frames.size()]);
    const double seconds = std::chrono::duration<double>(Ticks::now() - t).count();
    state.SetIterationTime(seconds);
    total += seconds;
  }
  const double step = total / static_cast<double>(state.iterations());
  state.counters["step_ms"] = step * 1000;
  // Half the interval is the aim: at most 0.5.
  state.counters["share_of_interval"] = step / TikCameraLoop::kSearchStep;
}
BENCHMARK(BM_SearchStepAgainstItsInterval)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(static_cast<int>(20));

// The flash test on the camera's own queue, fed at 30 frames a second in
// real time: the share of frames it samples (the others were replaced in the
// mailbox while a recognition check ran), and frames handled a second.
void BM_FlashTestSamplesAgainstTheFrameRate(benchmark::State& state) {
  QTemporaryDir folder;
  std::vector<std::pair<QImage, int>> recording;
  for (quint32 seed = 1; seed <= 4; ++seed) recording.push_back({cardFrame(2, seed), 100});
  testing::writeRecording(folder.filePath("opname"), recording);
  PreferenceStore standard(folder.filePath("standaard.json"));
  auto recognition = makeVisionRecognition();
  MacTikCameraStore::save(standard, pairingOf(*recognition));

  double sampled = 0, offered = 0, seconds = 0;
  for (auto _ : state) {
    QuietWindow window;
    TikCameraLoop loop(false, window, standard, MonotonicClock::system());
    camera::CameraQueue queue("vamsu.mactikcamera", [&](const QImage& frame) { loop.captureOutput(frame); });
    std::uint64_t takenAtStart = 0, droppedAtStart = 0;
    Ticks::time_point began;
    window.onOverlay = [&] {
      takenAtStart = queue.framesTaken();
      droppedAtStart = queue.framesDropped();
      began = Ticks::now();
    };
    window.onWaveEnd = [&] {
      // This frame, the verdict's, is counted as taken already.
      sampled += static_cast<double>(queue.framesTaken() - takenAtStart);
      offered += static_cast<double>(queue.framesTaken() - takenAtStart + queue.framesDropped() - droppedAtStart);
      seconds += std::chrono::duration<double>(Ticks::now() - began).count();
    };
    auto owned = makeVisionRecognition();
    queue.post([&loop, &owned] {
      loop.prepare(std::move(owned));
      loop.restart();
    });
    camera::FolderFrameSource source(folder.filePath("opname"), camera::FolderFrameSource::Lighting::none,
                                     MonotonicClock::system());
    source.start([&queue](const QImage& frame) { queue.offer(frame); });
    while (window.waveEnds == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    source.stop();
  }
  state.counters["sampled_share"] = sampled / offered;
  state.counters["handled_fps"] = sampled / seconds;
  state.counters["handled_per_camera_frame"] = sampled / seconds / 30.0;
}
BENCHMARK(BM_FlashTestSamplesAgainstTheFrameRate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
