#pragma once

#include "app/ui/theme/AppColors.h"
#include "app/ui/theme/SystemType.h"

namespace vamsu::app {

// The window width from which the wide layout is used.
inline constexpr int kWideFrom = 780;

// The named text styles of screens, for one palette, one layout width and
// the page's text scale. Small and made afresh whenever a screen asks
// (`ThemeX::ty`).
class AppType {
 public:
  AppType(const AppColors& colors, bool wide, double scale = 1)
      : c_(&colors), wide_(wide), scale_(scale) {}

  bool wide() const { return wide_; }
  double scale() const { return scale_; }

  TextStyle body() const;
  TextStyle button() const;
  TextStyle cardTitle() const;
  TextStyle pageTitle() const;
  TextStyle firstTitle() const;
  TextStyle rowTitle() const;
  TextStyle taskTitle() const;
  TextStyle rowValue() const;
  TextStyle section() const;
  TextStyle meta() const;
  TextStyle metaStrong() const;
  TextStyle metaPlain() const;
  TextStyle eyebrow() const;
  TextStyle tiny() const;
  TextStyle fill() const;
  TextStyle countdown() const;
  TextStyle hero() const;
  TextStyle clock() const;

 private:
  TextStyle style(int weight, double size, double lineHeight, double tracking, const QColor& color,
                  bool tabular = false) const;

  const AppColors* c_;
  bool wide_;
  double scale_;
};

// The text roles of the theme that standard controls use (`ThemeX::t`).
struct TextTheme {
  TextStyle displaySmall;
  TextStyle headlineMedium;
  TextStyle headlineSmall;
  TextStyle titleLarge;
  TextStyle titleMedium;
  TextStyle bodyLarge;
  TextStyle bodyMedium;
  TextStyle bodySmall;
  TextStyle labelLarge;
  TextStyle labelMedium;
  TextStyle labelSmall;

  static TextTheme of(const AppColors& colors, double scale = 1);
};

// Sizes that differ between the wide and the narrow layout. Each screen
// states its own pair: `m.of(36, 44)` is 36 wide and 44 narrow.
class AppMetrics {
 public:
  explicit AppMetrics(bool wide) : wide_(wide) {}

  bool wide() const { return wide_; }
  double of(double wide, double narrow) const { return wide_ ? wide : narrow; }

 private:
  bool wide_;
};

}  // namespace vamsu::app
