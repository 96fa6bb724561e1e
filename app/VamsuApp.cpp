/*
 * Nests the widgets a page is shown in, each layout without margins: this widget holds the
 * boundary, the boundary holds the phone frame, and the frame is handed an empty page.
 */
#include "VamsuApp.h"

#include <QVBoxLayout>

#include "ui/PhoneFrame.h"

namespace vamsu::app {

VamsuApp::VamsuApp(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  // Frame and page sit under this one widget, so rendering it takes them along.
  boundary_ = new QWidget(this);
  boundary_->setObjectName(QStringLiteral("shotBoundary"));
  // The picture must carry the page's background, not a transparent hole.
  boundary_->setAutoFillBackground(true);
  layout->addWidget(boundary_);

  auto* inner = new QVBoxLayout(boundary_);
  inner->setContentsMargins(0, 0, 0, 0);
  auto* page = new QWidget();
  page->setObjectName(QStringLiteral("firstScreen"));
  frame_ = new PhoneFrame(page, boundary_);
  inner->addWidget(frame_);
}

}  // namespace vamsu::app
