/*
 * Answers questions about a test or screenshot run from the environment passed in, keeping no
 * state between calls.
 */
#include "host/PhotoMode.h"

#include <QLocale>

#include <cmath>
#include <vector>

namespace vamsu::host {

bool photoMode(const QProcessEnvironment& env) {
  return env.contains(QStringLiteral("VAMSU_FOTO"));
}

std::optional<QSizeF> photoSize(const QProcessEnvironment& env) {
  const QString spec = env.value(QStringLiteral("VAMSU_MAAT"));
  std::vector<double> numbers;
  for (const QString& piece : spec.split(QLatin1Char('x'), Qt::SkipEmptyParts)) {
    bool ok = false;
    const double n = QLocale::c().toDouble(piece.trimmed(), &ok);
    if (ok && std::isfinite(n)) numbers.push_back(n);
  }
  // "1200x800" and "1200xabcx800" both give 1200 by 800; "1200" and "1200x800x2" give none. Zero
  // and negative numbers pass.
  if (numbers.size() != 2) return std::nullopt;
  return QSizeF(numbers[0], numbers[1]);
}

bool trialRun(const QProcessEnvironment& env) {
  return !env.value(QStringLiteral("VAMSU_DATA")).isEmpty();
}

}  // namespace vamsu::host
