/*
 * Puts tree progress, focus minutes and parts of the day into words in the current language. Most
 * functions work only from the value they are given; `focusFigures` takes its numbers from a
 * `FocusMetrics` over the store. Where there is nothing to tell, the result is none or the tile is
 * left out.
 */
#include "app/data/chart/FigureTexts.h"

#include <cstdlib>

#include "app/data/focusmodel/FocusMetrics.h"
#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"

namespace vamsu::app {
namespace {

// Wraps the time `t` in the words for the stage that comes next. Dutch, French and German put a
// word before the time, English does not, so each language needs its own way of joining. The cases
// that only `break` get their text from the return after the switch.
QString sentence(TreeStage stage, const QString& t) {
  const auto join = [&t](const char* nl, const char* en, const char* fr, const char* de) {
    switch (currentLang()) {
      case Lang::Nl: return QStringLiteral("Nog ") + t + QString::fromUtf8(nl);
      case Lang::En: return t + QString::fromUtf8(en);
      case Lang::Fr: return QStringLiteral("Encore ") + t + QString::fromUtf8(fr);
      case Lang::De: break;
    }
    return QStringLiteral("Noch ") + t + QString::fromUtf8(de);
  };
  switch (stage) {
    case TreeStage::seedling:
      return join(" tot een kiemplant", " until a seedling", " avant une jeune pousse", " bis zum Keimling");
    case TreeStage::shrub:
      return join(" tot een struikje", " until a shrub", " avant un arbuste", " bis zum Strauch");
    case TreeStage::sapling:
      return join(" tot een boompje", " until a sapling", " avant un jeune arbre", " bis zum B\u00e4umchen");
    case TreeStage::full:
      return join(" tot je boom volgroeid is", " until your tree is full-grown", " avant un arbre adulte",
                  ", bis dein Baum ausgewachsen ist");
    case TreeStage::old: break;
  }
  return join(" tot een oude boom", " until an old tree", " avant un vieil arbre", " bis zum alten Baum");
}

}  // namespace

std::optional<QString> treeNextLine(const std::optional<TreeNext>& next) {
  if (!next) return std::nullopt;
  // A resident is announced without a time, and so is a next step that has no stage. This also
  // makes sure that `next->stage` holds a value when it is read below.
  if (next->resident || !next->stage) {
    return tr4("Er komt iets wonen in je boom\u2026", "Something is about to move into your tree\u2026",
               "Quelqu\u2019un va emm\u00e9nager dans votre arbre\u2026", "Bald zieht jemand in deinen Baum ein\u2026");
  }
  const std::int64_t m = next->minutesLeft;
  QString t;
  if (m >= 60) {
    // Hours are rounded up: 60 minutes gives 119 / 60 = 1 and 61 gives 120 / 60 = 2, so the line
    // does not name less time than is left.
    t = currentLocalizations().treeHours(static_cast<int>((m + 59) / 60));
  } else {
    t = QString::number(m) + tr4(" min", " min", " min", " Min.");
  }
  return sentence(*next->stage, t);
}

std::optional<QString> weekDeltaText(std::optional<std::int64_t> minutes) {
  if (!minutes || *minutes == 0) return std::nullopt;
  // The amount is formatted without its sign, because the sign is put in front as a character of
  // its own: for -45 the 45 is formatted and U+2212 goes before it.
  const QString amount = fmtMinutes(static_cast<int>(std::llabs(*minutes)));
  return (*minutes > 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) + amount;
}

QString dayPartWord(DayPart part) {
  switch (part) {
    case DayPart::night: return tr4("nacht", "night", "nuit", "Nacht");
    case DayPart::morning: return tr4("ochtend", "morning", "matin", "Vormittag");
    case DayPart::afternoon: return tr4("middag", "afternoon", "apr\u00e8s-midi", "Nachmittag");
    case DayPart::evening: break;
  }
  return tr4("avond", "evening", "soir", "Abend");
}

std::vector<Figure> focusFigures(const FocusStore& store, Moment now) {
  const FocusMetrics metrics(store);
  std::vector<Figure> figures;
  if (const auto longest = metrics.longestThisWeekAt(now)) {
    // The id does not follow the language, so a tile can be recognised by it whatever its words
    // are.
    figures.push_back({QStringLiteral("langste"), fmtMinutes(static_cast<int>(*longest)),
                       tr4("langste focus", "longest focus", "focus le plus long", "l\u00e4ngster Fokus")});
  }
  if (const auto average = metrics.averageThisWeekAt(now)) {
    figures.push_back({QStringLiteral("gemiddeld"), fmtMinutes(static_cast<int>(*average)),
                       tr4("gemiddelde focus", "average focus", "focus moyen", "durchschnittlicher Fokus")});
  }
  // A single day is not yet a row of days, and the label has only a plural form.
  if (const std::int64_t streak = metrics.streakAt(now); streak >= 2) {
    figures.push_back({QStringLiteral("reeks"), QString::number(streak),
                       tr4("dagen op rij", "days in a row", "jours d\u2019affil\u00e9e", "Tage am St\u00fcck")});
  }
  if (const std::int64_t sessions = metrics.sessionsThisWeekAt(now); sessions >= 1) {
    const bool one = sessions == 1;
    figures.push_back(
        {QStringLiteral("sessies"), QString::number(sessions),
         one ? tr4("sessie deze week", "session this week", "session cette semaine", "Sitzung diese Woche")
             : tr4("sessies deze week", "sessions this week", "sessions cette semaine", "Sitzungen diese Woche")});
  }
  return figures;
}

QString figuresTitle() { return tr4("Cijfers", "Figures", "Chiffres", "Zahlen"); }

}  // namespace vamsu::app
