#pragma once

#include <QImage>

#include <array>
#include <functional>
#include <vector>

// The screen-flash test's arithmetic: the window's white overlay follows a
// random plan of five levels, and a real card before the camera brightens
// and darkens with it, a little later. Pure functions, used on the camera's
// queue and, for the overlay, on the UI thread.
namespace vamsu::host::FlashTest {

inline constexpr int kLevels = 5;
inline constexpr double kLevelSeconds = 0.8;
inline constexpr double kChangeSeconds = 0.5;
inline constexpr double kOpacity = 0.85;
inline constexpr std::size_t kFewestSamples = 21;
inline constexpr int kDelays = 9;  // 0/30 s … 8/30 s
inline constexpr float kLeastCorrelation = 0.6f;
inline constexpr float kLeastSlope = 2.0f;

struct Sample {
  double t = 0;   // seconds since the test began
  float lum = 0;  // mean luminance, 0 to 255
};

struct Measure {
  float corr = -1;
  float slope = 0;
};

// Draws plans of five levels, each 1 or 0 by `coin`, until one has at
// least two of each and begins with 1.
std::vector<float> drawPlan(const std::function<bool()>& coin);
// A coin from the system's random source.
bool systemCoin();

// The level at t seconds: each change follows a raised cosine over the first
// 0.5 s of its 0.8 s; 0 before the start, the last level after the end.
float level(const std::vector<float>& plan, double at);

// The correlation of the luminance with the plan and its slope (luminance
// per full level), at the best of nine delays; corr −1 with 20 samples or
// fewer, or when no delay leaves both varying.
Measure measure(const std::vector<float>& plan, const std::vector<Sample>& samples);

// Whether the picture followed the screen: correlation at least 0.6 and
// slope at least 2.0.
bool followed(const Measure& m);

// The mean red, green and blue of every 4th pixel of every 4th row of the
// frame's centre half; zeros for an empty frame.
std::array<float, 3> meanColor(const QImage& frame);
float luminance(const std::array<float, 3>& rgb);

}  // namespace vamsu::host::FlashTest
