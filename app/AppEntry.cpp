#include "AppEntry.h"

#include <QVBoxLayout>

#include "RunModes.h"
#include "Screenshot.h"
#include "VamsuApp.h"

namespace vamsu::app {

VamsuApp* runApp(QWidget* contentView) {
  auto* layout = contentView->layout();
  if (!layout) {
    layout = new QVBoxLayout(contentView);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  auto* root = new VamsuApp(contentView);
  layout->addWidget(root);

  if (auto path = shotPath()) {
    shoot(root->shotBoundary(), TimerSource::system(), shotWait(), shotScale(),
          [path = *path](const QByteArray& png) { saveShot(path, png); });
  }
  return root;
}

}  // namespace vamsu::app
