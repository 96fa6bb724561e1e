#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/data/focusmodel/DayShape.h"
#include "app/data/focusmodel/Moment.h"
#include "app/data/tree/TreeNext.h"

// Focus figures put into words, in the current language: the sentence under
// a course's tree, the change against last week, the part of the day, and
// the figures under the focus chart.
namespace vamsu::app {

class FocusStore;

// "Nog 59 min tot een struikje"; none without a next step.
std::optional<QString> treeNextLine(const std::optional<TreeNext>& next);
// "+1 u 5", "−45 min" (a real minus sign); none for none or 0.
std::optional<QString> weekDeltaText(std::optional<std::int64_t> minutes);
// "nacht", "ochtend", "middag", "avond".
QString dayPartWord(DayPart part);

// One figure tile: its id ("langste", "gemiddeld", "reeks", "sessies"),
// the big value and the words under it.
struct Figure {
  QString id;
  QString value;
  QString label;
  bool operator==(const Figure&) const = default;
};

// This week's longest and average session, the streak (from 2 days) and the
// number of sessions, each only when there is one.
std::vector<Figure> focusFigures(const FocusStore& store, Moment now);
// "Cijfers".
QString figuresTitle();

}  // namespace vamsu::app
