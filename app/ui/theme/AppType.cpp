/*
 * Turns named text roles into concrete styles: weight, size, line height, tracking and a colour
 * from the given palette. AppType also lets a few roles depend on the layout width, while
 * TextTheme gives one fixed set. Nothing is cached, so each call builds its style from the values
 * it was given.
 */
#include "app/ui/theme/AppType.h"

namespace vamsu::app {

// The one place where AppType applies the text scale. Roles pass unscaled numbers, and a role
// derived from another must not scale again.
TextStyle AppType::style(int weight, double size, double lineHeight, double tracking,
                         const QColor& color, bool tabular) const {
  return SystemType::style(weight, size, lineHeight, tracking, color, tabular).withScale(scale_);
}

TextStyle AppType::body() const { return style(400, 15, 20, 0, c_->text); }
TextStyle AppType::button() const { return style(600, 15, 20, 0, c_->text); }
TextStyle AppType::cardTitle() const { return style(700, 22, 27, -0.3, c_->text); }
TextStyle AppType::pageTitle() const { return style(700, 34, 41, -0.4, c_->text); }

TextStyle AppType::firstTitle() const {
  return wide_ ? cardTitle() : style(600, 20, 25, -0.2, c_->text);
}

// The wide layout uses the smaller text, 15 on 20 against 17 on 22. taskTitle and rowValue build
// on this role and change with it.
TextStyle AppType::rowTitle() const {
  return wide_ ? style(600, 15, 20, -0.1, c_->text) : style(600, 17, 22, -0.2, c_->text);
}

TextStyle AppType::taskTitle() const { return rowTitle().withWeight(400); }
TextStyle AppType::rowValue() const { return rowTitle().withTabular(); }
TextStyle AppType::section() const { return style(600, 15, 20, 0, c_->textSecondary); }
TextStyle AppType::meta() const { return style(400, 13, 17, 0, c_->textSoft, true); }
TextStyle AppType::metaStrong() const { return style(600, 13, 17, 0, c_->textSoft, true); }
// Differs from meta only in leaving out tabular figures.
TextStyle AppType::metaPlain() const { return style(400, 13, 17, 0, c_->textSoft); }
TextStyle AppType::eyebrow() const { return style(600, 12, 16, 0.2, c_->textSoft, true); }
TextStyle AppType::tiny() const { return style(600, 11, 13, 0.1, c_->textSoft); }
TextStyle AppType::fill() const { return style(600, 13, 17, 0, c_->accent); }
TextStyle AppType::countdown() const { return style(700, 20, 24, -0.3, c_->text, true); }
TextStyle AppType::hero() const { return style(600, 44, 48, -1, c_->text, true); }
TextStyle AppType::clock() const { return style(600, 56, 60, -1.6, c_->text, true); }

// Takes no width, so titleMedium stays 17 on 22 where rowTitle drops to 15 on a wide layout.
TextTheme TextTheme::of(const AppColors& c, double scale) {
  const auto style = [scale](int weight, double size, double lineHeight, double tracking,
                             const QColor& color) {
    return SystemType::style(weight, size, lineHeight, tracking, color).withScale(scale);
  };
  // Some numbers repeat AppType's, such as displaySmall and hero (600, 44, 48, -1). They share no
  // constant, so changing one leaves the other as it was.
  return TextTheme{
      .displaySmall = style(600, 44, 48, -1, c.text),
      .headlineMedium = style(700, 34, 41, -0.4, c.text),
      .headlineSmall = style(700, 20, 24, -0.3, c.text),
      .titleLarge = style(700, 22, 27, -0.3, c.text),
      .titleMedium = style(600, 17, 22, -0.2, c.text),
      .bodyLarge = style(400, 17, 22, -0.2, c.text),
      .bodyMedium = style(400, 15, 20, 0, c.text),
      .bodySmall = style(400, 13, 17, 0, c.textSoft),
      .labelLarge = style(600, 15, 20, 0, c.text),
      .labelMedium = style(600, 13, 17, 0, c.textSecondary),
      .labelSmall = style(600, 12, 16, 0.2, c.textSoft),
  };
}

}  // namespace vamsu::app
