/*
 * Lets a time of day be picked on an hour wheel and a minute wheel with a painted colon between
 * them. The constructor splits the minutes of the day in two; each wheel's selection then updates
 * its own part and reports the recombined total through the callback. Size hint, layout and
 * painting work from the same zoomed widths, which keeps the colon in the gap.
 */
#include "app/ui/routines/ClockWheel.h"

#include <QPainter>

#include <algorithm>

#include "app/l10n/AppLocalizations.h"
#include "app/ui/focusparts/KitWheel.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

constexpr double kHeight = 160;
constexpr double kWheelWidth = 84;
constexpr double kColon = 20;
constexpr int kRows = 5;

QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

TextStyle digitStyle(const QWidget* w) { return ThemeX::ty(w).cardTitle().withTabular(); }

}  // namespace

ClockWheel::ClockWheel(const QString& key, int minutes, std::function<void(int)> onChanged, QWidget* parent)
    : KitWidget(parent), hour_(minutes / 60), minute_(minutes % 60), onChanged_(std::move(onChanged)) {
  // A start of 455 is 07:35 and gives the twelve choices 0, 5 to 55; 458 is 07:38 and gives all
  // sixty, so the starting minute is among them.
  const int step = minute_ % 5 == 0 ? 5 : 1;
  for (int m = 0; m < 60; m += step) minutes_.push_back(m);
  const double extent = kHeight / kRows;
  hourWheel_ = new KitWheel({.count = 24, .extent = extent, .visibleRows = kRows, .width = kWheelWidth,
                             .text = [](int i) { return two(i); }, .style = digitStyle, .align = Qt::AlignCenter},
                            hour_, this);
  const std::vector<int> choices = minutes_;
  // The wheel counts rows, not minutes: with steps of 5, minute 35 is row 7.
  const auto at = std::find(minutes_.begin(), minutes_.end(), minute_);
  minuteWheel_ = new KitWheel({.count = int(choices.size()), .extent = extent, .visibleRows = kRows,
                               .width = kWheelWidth, .text = [choices](int i) { return two(choices[std::size_t(i)]); },
                               .style = digitStyle, .align = Qt::AlignCenter},
                              int(at - minutes_.begin()), this);
  hourWheel_->setObjectName(key + QLatin1Char('-') + tr4("uur", "hours", "heures", "Stunden"));
  minuteWheel_->setObjectName(key + QStringLiteral("-min"));
  hourWheel_->onSelected([this](int i) {
    hour_ = std::clamp(i, 0, 23);
    if (onChanged_) onChanged_(value());
  });
  minuteWheel_->onSelected([this](int i) {
    // Turns the row back into a minute; the clamp keeps the index inside the list.
    minute_ = minutes_[std::size_t(std::clamp(i, 0, int(minutes_.size()) - 1))];
    if (onChanged_) onChanged_(value());
  });
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// As high as its wheels, which grow with the text scale.
QSize ClockWheel::sizeHint() const {
  const double z = ThemeX::zoom(this);
  return {int((2 * kWheelWidth + kColon) * z), hourWheel_->sizeHint().height()};
}

void ClockWheel::resizeEvent(QResizeEvent*) {
  const double z = ThemeX::zoom(this);
  const int w = int(kWheelWidth * z), h = hourWheel_->sizeHint().height();
  // Centres wheels and colon as one group: at zoom 1 they take 188, so a width of 300 leaves 56 on
  // the left and the minute wheel starts at 160.
  const int left = (width() - int((2 * kWheelWidth + kColon) * z)) / 2;
  hourWheel_->setGeometry(left, 0, w, h);
  minuteWheel_->setGeometry(left + w + int(kColon * z), 0, w, h);
}

void ClockWheel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const double z = ThemeX::zoom(this);
  const TextStyle style = digitStyle(this);
  p.setFont(style.font());
  p.setPen(ThemeX::c(this).text);
  // Repeats the left edge from resizeEvent plus one wheel; change both together or the colon
  // drifts.
  const int left = (width() - int((2 * kWheelWidth + kColon) * z)) / 2 + int(kWheelWidth * z);
  p.drawText(QRect(left, 0, int(kColon * z), height()), Qt::AlignCenter, QStringLiteral(":"));
}

}  // namespace vamsu::app
