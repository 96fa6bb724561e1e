/*
 * Holds the two palettes, each built at the first call of its accessor and then shared by
 * reference until the program ends. That lifetime matters, since AppTheme and AppType keep plain
 * pointers to them.
 */
#include "app/ui/theme/AppColors.h"

namespace vamsu::app {
namespace {

// QColor::fromRgb ignores the alpha bits of its argument, so six-digit values come out opaque and
// any transparency has to be set separately.
QColor rgb(QRgb value, int alpha = 255) {
  QColor c = QColor::fromRgb(value);
  c.setAlpha(alpha);
  return c;
}

}  // namespace

// The initialisers must stay in the order the fields are declared. `course` picks from the ten
// course colours by remainder: number 12 gives slot 2 (0x26876A here), and -1 gives slot 9.
const AppColors& AppColors::light() {
  static const AppColors colors{
      .background = rgb(0xF3F1EC),
      .surface = rgb(0xFFFFFF),
      .track = rgb(0xE0DBD2),
      .line = rgb(0xDFDBD2),
      .text = rgb(0x17171A),
      .textSecondary = rgb(0x57534C),
      .textSoft = rgb(0x6C6861),
      .button = rgb(0x17171A),
      .buttonSoft = rgb(0xE0DBD2),
      .onButton = rgb(0xFFFFFF),
      .accent = rgb(0x7E6229),
      .good = rgb(0x25734D),
      .goodSoft = rgb(0xE2EFE6),
      .warn = rgb(0xA84D17),
      .warnSoft = rgb(0xF8E8DA),
      .bad = rgb(0xB83A32),
      .badSoft = rgb(0xF9E3E0),
      .courses = {rgb(0x3A6CC2), rgb(0xBD5D2A), rgb(0x26876A), rgb(0x9A4FA8), rgb(0xC2463F),
                  rgb(0x21819A), rgb(0x6B7D1E), rgb(0x6553C2), rgb(0xB8467A), rgb(0x6C6861)},
      .general = rgb(0xFFFFFF),
      .scrim = rgb(0x17171A, 82),
      .shadow = rgb(0x17171A, 26),
  };
  return colors;
}

// A course keeps its slot in both looks, so the two lists must be reordered together. The shadow
// has alpha 0 and draws nothing.
const AppColors& AppColors::dark() {
  static const AppColors colors{
      .background = rgb(0x141416),
      .surface = rgb(0x1E1D1B),
      .track = rgb(0x2A2926),
      .line = rgb(0x302E2B),
      .text = rgb(0xEEEBE3),
      .textSecondary = rgb(0xB3AFA6),
      .textSoft = rgb(0x959189),
      .button = rgb(0xEEEBE3),
      .buttonSoft = rgb(0x2A2926),
      .onButton = rgb(0x141416),
      .accent = rgb(0xD6C29A),
      .good = rgb(0x72C496),
      .goodSoft = rgb(0x1B2C22),
      .warn = rgb(0xEE9A5E),
      .warnSoft = rgb(0x34251A),
      .bad = rgb(0xEF867D),
      .badSoft = rgb(0x36201E),
      .courses = {rgb(0x84B2EE), rgb(0xE89C6E), rgb(0x6FC6A3), rgb(0xCF98D6), rgb(0xEB8C88),
                  rgb(0x6FC2D2), rgb(0xBAC66C), rgb(0xA99FEE), rgb(0xEB90B0), rgb(0x959189)},
      .general = rgb(0xF2EFE8),
      .scrim = rgb(0x000000, 138),
      .shadow = rgb(0x000000, 0),
  };
  return colors;
}

}  // namespace vamsu::app
