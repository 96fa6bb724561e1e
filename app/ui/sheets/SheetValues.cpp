#include "app/ui/sheets/SheetValues.h"

#include <cmath>

namespace vamsu::app {

std::optional<QString> emptyToNull(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

std::optional<double> parseDecimal(const QString& text) {
  QString number = text.trimmed();
  number.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double value = number.toDouble(&ok);
  // Qt reads "nan" and "inf" as numbers and "1e999" as infinity; none of
  // them is a grade or an hour count, and the study file cannot hold them.
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace vamsu::app
