/*
 * Plays a folder of pictures as a looping camera and adds the screen's light to them. The
 * constructor builds a fixed list of pictures and durations; `start` runs a thread that passes
 * `frameAt` of the current clock time to the sink until `stop`. `frameAt` finds the picture by
 * time, not by counting, so late frames do not slow the recording. Separate mutexes guard the run
 * state, the decoded pictures and the light readings.
 */
#include "platform/camera/FolderFrameSource.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "platform/time/MonotonicClock.h"

namespace vamsu::camera {
namespace {

// How much a white screen at full strength adds to a pixel of a card before
// it: a little light everywhere, and more where the card reflects more.
constexpr double kAddedLight = 14.0;
constexpr double kReflected = 0.30;
// Light older than this is never asked for again.
constexpr double kLightKept = 2.0;
constexpr std::size_t kDecodedKept = 8;

}  // namespace

FolderFrameSource::FolderFrameSource(const QString& folder, Lighting lighting,
                                     const MonotonicClock& clock)
    : lighting_(lighting), clock_(clock) {
  static const QRegularExpression hold(QStringLiteral("@(\\d+)\\.png$"),
                                       QRegularExpression::CaseInsensitiveOption);
  const QDir dir(folder);
  const QStringList names =
      dir.entryList({QStringLiteral("*.png"), QStringLiteral("*.PNG")}, QDir::Files, QDir::Name);
  for (const QString& name : names) {
    Entry entry{dir.filePath(name)};
    if (const auto match = hold.match(name); match.hasMatch()) {
      // "@20000" gives 20 seconds, while "@5" is raised to one frame's time. The floor also keeps
      // `length_` above 0, which the fmod in `frameAt` needs.
      entry.seconds = std::max(kFrameSeconds, match.captured(1).toDouble() / 1000.0);
    }
    length_ += entry.seconds;
    entries_.push_back(entry);
  }
}

FolderFrameSource::~FolderFrameSource() { stop(); }

FrameSource::Access FolderFrameSource::access() const {
  return entries_.empty() ? Access::noDevice : Access::granted;
}

bool FolderFrameSource::start(Sink sink) {
  if (entries_.empty()) return false;
  std::lock_guard lock(runMutex_);
  if (running_) return true;
  running_ = true;
  started_ = clock_.seconds();
  player_ = std::thread([this, sink = std::move(sink)] {
    using namespace std::chrono;
    auto next = steady_clock::now();
    std::unique_lock lock(runMutex_);
    while (running_) {
      // The sink runs without the mutex; otherwise `stop` would have to wait for it, and a sink
      // calling `stop` would deadlock.
      lock.unlock();
      sink(frameAt(clock_.seconds()));
      lock.lock();
      next += duration_cast<steady_clock::duration>(duration<double>(kFrameSeconds));
      // A late frame is not made up for: the next one is due a frame later.
      if (next < steady_clock::now()) next = steady_clock::now();
      wake_.wait_until(lock, next, [this] { return !running_; });
    }
  });
  return true;
}

void FolderFrameSource::stop() {
  {
    std::lock_guard lock(runMutex_);
    running_ = false;
  }
  wake_.notify_all();
  // A thread cannot join itself, so a `stop` called from within the sink only clears the flag and
  // the loop ends after that frame.
  if (player_.joinable() && player_.get_id() != std::this_thread::get_id()) player_.join();
}

void FolderFrameSource::screenLight(double opacity) {
  const double now = clock_.seconds();
  std::lock_guard lock(lightMutex_);
  light_.emplace_back(now, std::clamp(opacity, 0.0, 1.0));
  // Keep the newest reading from before the kept span: it says what the
  // screen showed at its start.
  while (light_.size() > 1 && light_[1].first < now - kLightKept) light_.pop_front();
}

// The opacity of the last reading at or before the moment, or 0 when there is none.
double FolderFrameSource::lightAt(double seconds) const {
  std::lock_guard lock(lightMutex_);
  double level = 0;
  for (const auto& [moment, opacity] : light_) {
    if (moment > seconds) break;
    level = opacity;
  }
  return level;
}

const QImage& FolderFrameSource::picture(const QString& path) {
  auto it = decoded_.find(path);
  if (it == decoded_.end()) {
    // Emptying the map ends the life of references returned earlier, so a caller must copy the
    // picture before it releases `decodeMutex_`.
    if (decoded_.size() >= kDecodedKept) decoded_.clear();
    it = decoded_.emplace(path, QImage(path).convertToFormat(QImage::Format_RGB32)).first;
  }
  return it->second;
}

QImage FolderFrameSource::frameAt(double seconds) {
  if (entries_.empty()) return {};
  // With pictures of 2, 1 and 1 seconds, 10.5 seconds after the start is 2.5 into the third pass,
  // thus 0.5 into the second picture.
  double into = std::fmod(std::max(0.0, seconds - started_.load()), length_);
  std::size_t index = 0;
  while (index + 1 < entries_.size() && into >= entries_[index].seconds) {
    into -= entries_[index].seconds;
    ++index;
  }
  QImage frame;
  {
    std::lock_guard lock(decodeMutex_);
    frame = picture(entries_[index].path);
  }
  if (lighting_ == Lighting::none || frame.isNull()) return frame;
  const double level = lightAt(seconds - kLightDelay);
  if (level <= 0) return frame;
  std::array<uchar, 256> lit{};
  for (int v = 0; v < 256; ++v) {
    // At full light a value of 100 becomes 100 + 14 + 30 = 144, and 200 would reach 274 and is
    // held at 255.
    lit[v] = static_cast<uchar>(std::min(255.0, std::round(v + level * (kAddedLight + kReflected * v))));
  }
  for (int y = 0; y < frame.height(); ++y) {
    // The non-const `scanLine` detaches `frame` from the picture it shares with `decoded_`, so the
    // kept copy stays unlit.
    auto* pixel = reinterpret_cast<QRgb*>(frame.scanLine(y));
    for (int x = 0; x < frame.width(); ++x) {
      const QRgb p = pixel[x];
      pixel[x] = qRgb(lit[qRed(p)], lit[qGreen(p)], lit[qBlue(p)]);
    }
  }
  return frame;
}

}  // namespace vamsu::camera
