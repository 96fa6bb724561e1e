/*
 * Spells stages and next steps out as text, with treeStageText supplying the stage name inside
 * TreeNext's own form.
 */
#include "app/data/tree/TreeNext.h"

namespace vamsu::app {

QString treeStageText(TreeStage stage) {
  switch (stage) {
    case TreeStage::seedling: return QStringLiteral("TreeStage.seedling");
    case TreeStage::shrub: return QStringLiteral("TreeStage.shrub");
    case TreeStage::sapling: return QStringLiteral("TreeStage.sapling");
    case TreeStage::full: return QStringLiteral("TreeStage.full");
    case TreeStage::old: return QStringLiteral("TreeStage.old");
  }
  return {};
}

QString TreeNext::toString() const {
  // A value without a stage prints as a resident even if the flag is unset, so the optional is
  // never read empty below.
  if (resident || !stage) return QStringLiteral("TreeNext.resident()");
  return QStringLiteral("TreeNext.stage(%1, %2)").arg(treeStageText(*stage)).arg(minutesLeft);
}

}  // namespace vamsu::app
