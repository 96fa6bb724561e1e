#include "app/data/files/FolderFile.h"

#include <QRegularExpression>
#include <QStringList>

namespace vamsu::app {

namespace {

const QString kSeparator = QStringLiteral(" / ");

// Tested in this order: a summary of an exam is a summary, lecture notes
// are a book before they are slides.
const std::vector<std::pair<QString, QRegularExpression>>& patterns() {
  static const std::vector<std::pair<QString, QRegularExpression>> table = [] {
    const std::pair<const char*, const char*> rows[] = {
        {"Samenvattingen",
         "samenvatting|summary|spiekbrief|cheat ?sheet|formuleblad|formula ?sheet|hulpblad|stappenplan"},
        {"Tentamens", "tentamen|exam|toets|midterm|endterm|resit|herkansing|quiz"},
        {"Oefeningen",
         "opgave|oefen|exercise|werkcollege|tutorial|huiswerk|homework|practice|uitwerking|antwoord|"
         "solution|answers"},
        {"Opdrachten", R"(opdracht|assignment|project|practicum|verslag|report|\blabs?\b|\blab ?\d)"},
        {"Boek", R"(boek|book|reader|dictaat|syllabus|lecture ?notes|\bnotes\b|hoofdstuk|chapter)"},
        {"Slides", R"(slide|lecture|hoorcollege|college|\bles \d|presentatie|handout)"},
    };
    std::vector<std::pair<QString, QRegularExpression>> out;
    // \b and \d over ASCII only: a word boundary is between letters, digits
    // and underscore as the table means them.
    for (const auto& [category, pattern] : rows) {
      out.emplace_back(QString::fromLatin1(category), QRegularExpression(QString::fromLatin1(pattern)));
    }
    return out;
  }();
  return table;
}

// The category whose name equals `part` ignoring case, or an empty text.
QString namedCategory(const QString& part) {
  for (const QString& category : fileCategories()) {
    if (part.compare(category, Qt::CaseInsensitive) == 0) return category;
  }
  return {};
}

// Runs of digits and runs of everything else.
QStringList runsOf(const QString& text) {
  QStringList runs;
  QString run;
  bool digits = false;
  for (const QChar c : text) {
    const bool isDigit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!run.isEmpty() && isDigit != digits) {
      runs << run;
      run.clear();
    }
    digits = isDigit;
    run += c;
  }
  if (!run.isEmpty()) runs << run;
  return runs;
}

// Compares two runs of digits as whole numbers of any length: leading
// zeros dropped, then the longer is larger, then digit by digit.
int compareNumbers(QStringView a, QStringView b) {
  while (a.size() > 1 && a.front() == QLatin1Char('0')) a = a.mid(1);
  while (b.size() > 1 && b.front() == QLatin1Char('0')) b = b.mid(1);
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

bool allDigits(const QString& run) {
  return !run.isEmpty() && run.front() >= QLatin1Char('0') && run.front() <= QLatin1Char('9');
}

}  // namespace

const std::vector<QString>& fileCategories() {
  static const std::vector<QString> categories = {
      QStringLiteral("Slides"),         QStringLiteral("Boek"),      QStringLiteral("Oefeningen"),
      QStringLiteral("Opdrachten"),     QStringLiteral("Samenvattingen"), QStringLiteral("Tentamens"),
      QStringLiteral("Overige")};
  return categories;
}

int categoryRank(const QString& category) {
  const auto& all = fileCategories();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i] == category) return static_cast<int>(i);
  }
  return static_cast<int>(all.size());
}

QString FolderFile::subfolder() const {
  if (folders.isEmpty()) return {};
  QStringList parts = folders.split(kSeparator);
  if (!namedCategory(parts.front()).isEmpty()) parts.removeFirst();
  return parts.join(kSeparator);
}

QString guessCategory(const QString& text) {
  const QString lower = text.toLower();
  for (const auto& [category, pattern] : patterns()) {
    if (pattern.match(lower).hasMatch()) return category;
  }
  return QStringLiteral("Overige");
}

QString categoryOf(const QString& folders, const QString& name) {
  const QString first = folders.split(kSeparator).front().trimmed();
  // Only the whole name counts, in any case: "Tentamens 2023" is a guess.
  const QString named = namedCategory(first);
  if (!named.isEmpty()) return named;
  return guessCategory(folders + QLatin1Char(' ') + name);
}

std::pair<QString, QString> splitName(const QString& name) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 1) return {name, QString()};
  return {name.left(dot), name.mid(dot)};
}

int naturalCompare(const QString& a, const QString& b) {
  const QStringList left = runsOf(a.toLower());
  const QStringList right = runsOf(b.toLower());
  const qsizetype shared = std::min(left.size(), right.size());
  for (qsizetype i = 0; i < shared; ++i) {
    const int order = allDigits(left[i]) && allDigits(right[i])
                          ? compareNumbers(left[i], right[i])
                          : left[i].compare(right[i]);
    if (order != 0) return order < 0 ? -1 : 1;
  }
  if (left.size() == right.size()) return 0;
  return left.size() < right.size() ? -1 : 1;
}

}  // namespace vamsu::app
