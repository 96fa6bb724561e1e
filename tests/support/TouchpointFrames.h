#pragma once

#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>

#include <utility>
#include <vector>

namespace vamsu::testing {

// The printed touchpoint as the project renders it: a dark card with
// rounded corners, TIRLU in light Inter Bold and a short rule under it.
// `lightOnDark` false swaps the two colours (a page or a screen showing
// the name). Transparent around the corners.
QImage touchpointCard(int width, bool lightOnDark = true);

// One camera frame of the card held before a background, made from the
// rendered card as a camera would record it.
struct Shot {
  QSize frame{1280, 720};
  bool card = true;          // false: the background alone
  bool lightOnDark = true;
  bool busy = false;         // shapes of all colours behind, else a plain wall
  quint32 scene = 1;         // which busy background
  double width = 0.55;       // the card's width, a share of the frame's shorter side
  double tilt = 0;           // degrees clockwise
  QPointF offset{0, 0};      // the card's centre from the frame's, in pixels
  double blur = 0;           // Gaussian, its sigma in pixels
  double noise = 0;          // Gaussian grain, its sigma in grey levels
  quint32 seed = 1;          // of the grain
};

// An RGB32 frame.
QImage touchpointFrame(const Shot& shot);

// Writes a recording for the camera's stand-in: each picture as a PNG in
// name order, with how long it stays in its name when not one frame.
void writeRecording(const QString& folder, const std::vector<std::pair<QImage, int>>& picturesAndMillis);

}  // namespace vamsu::testing
