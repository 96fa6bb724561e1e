/*
 * Tests whether a camera picture brightens and darkens with a plan of light levels shown on the
 * screen. A drawn plan becomes a smooth curve over time, and the measurement compares that same
 * curve, shifted by several delays, with luminance samples taken from frames. Nothing is kept
 * between calls.
 */
#include "host/camera/FlashTest.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace vamsu::host::FlashTest {

std::vector<float> drawPlan(const std::function<bool()>& coin) {
  for (;;) {
    std::vector<float> plan;
    int ones = 0;
    for (int i = 0; i < kLevels; ++i) {
      const bool on = coin();
      ones += on ? 1 : 0;
      plan.push_back(on ? 1.0f : 0.0f);
    }
    // 10 of the 32 possible draws pass, such as 1 0 0 1 0. The coin must be able to give both
    // sides, or the loop never ends.
    if (ones >= 2 && kLevels - ones >= 2 && plan.front() == 1.0f) return plan;
  }
}

bool systemCoin() { return (QRandomGenerator::system()->generate() & 1u) != 0; }

float level(const std::vector<float>& plan, double at) {
  if (plan.empty()) return 0;
  const int last = static_cast<int>(plan.size()) - 1;
  const double whole = std::trunc(at / kLevelSeconds);  // towards zero
  // Limited while still a double, so a time far beyond the plan cannot overflow the cast.
  const int i = !(whole > 0) ? 0 : whole >= last ? last : static_cast<int>(whole);
  const float previous = i == 0 ? 0.0f : plan[i - 1];
  const float current = plan[i];
  // The factor 2.0 is one over the half second a change takes. For a plan beginning 1, 0, at =
  // 1.05 gives i = 1 and u = 0.5, so the level is 0.5.
  const float u = static_cast<float>(std::clamp((at - kLevelSeconds * i) * 2.0, 0.0, 1.0));
  constexpr float pi = 3.14159265358979323846f;
  return previous + (1.0f - std::cos(u * pi)) * (current - previous) * 0.5f;
}

Measure measure(const std::vector<float>& plan, const std::vector<Sample>& samples) {
  Measure best;
  if (samples.size() < kFewestSamples) return best;
  const float n = static_cast<float>(samples.size());
  for (int k = 0; k < kDelays; ++k) {
    std::vector<float> expected;
    expected.reserve(samples.size());
    float sumE = 0, sumL = 0;
    for (const Sample& s : samples) {
      expected.push_back(level(plan, s.t - k / 30.0));
      sumE += expected.back();
      sumL += s.lum;
    }
    const float meanE = sumE / n;
    const float meanL = sumL / n;
    float cov = 0, varE = 0, varL = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const float de = expected[i] - meanE;
      const float dl = samples[i].lum - meanL;
      cov += de * dl;
      varE += de * de;
      varL += dl * dl;
    }
    // A flat curve or a flat picture has no correlation and would divide by zero.
    if (varE > 0 && varL > 0) {
      const float r = cov / std::sqrt(varL * varE);
      // Strictly greater, so the shortest delay wins a tie.
      if (r > best.corr) {
        best.corr = r;
        best.slope = cov / varE;
      }
    }
  }
  return best;
}

// Correlation ignores the size of a change, so the slope must also show that the picture moved
// enough.
bool followed(const Measure& m) { return m.corr >= kLeastCorrelation && m.slope >= kLeastSlope; }

std::array<float, 3> meanColor(const QImage& frame) {
  if (frame.isNull()) return {0, 0, 0};
  const QImage pixels =
      frame.format() == QImage::Format_RGB32 || frame.format() == QImage::Format_ARGB32
          ? frame
          : frame.convertToFormat(QImage::Format_RGB32);
  const int w = pixels.width();
  const int h = pixels.height();
  double r = 0, g = 0, b = 0;
  long count = 0;
  for (int y = h / 4; y < 3 * h / 4; y += 4) {
    const uchar* row = pixels.constScanLine(y);
    for (int x = w / 4; x < 3 * w / 4; x += 4) {
      // Blue, green, red, alpha in memory.
      b += row[4 * x];
      g += row[4 * x + 1];
      r += row[4 * x + 2];
      ++count;
    }
  }
  // A frame one pixel high or wide has no sampled pixel, since 3 * 1 / 4 is 0.
  if (count == 0) return {0, 0, 0};
  return {static_cast<float>(r / count), static_cast<float>(g / count), static_cast<float>(b / count)};
}

float luminance(const std::array<float, 3>& rgb) {
  return (0.587f * rgb[1] + 0.299f * rgb[0]) + 0.114f * rgb[2];
}

}  // namespace vamsu::host::FlashTest
