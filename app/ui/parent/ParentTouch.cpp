/*
 * Connects the touch layer to parent mode: construction registers the object as the TouchParent
 * instance, and its calls go on to the model or the code pad.
 */
#include "app/ui/parent/ParentTouch.h"

#include "app/data/focusmodel/Millis.h"
#include "app/data/store/parent/ParentMode.h"
#include "app/ui/parent/ParentScreens.h"

namespace vamsu::app {

ParentTouch::ParentTouch(ParentMode& model) : model_(&model) { touch::TouchParent::setInstance(this); }

ParentTouch::~ParentTouch() {
  // A later instance may hold the slot by now and must stay registered.
  if (touch::TouchParent::instance() == this) touch::TouchParent::setInstance(nullptr);
}

bool ParentTouch::mailsStrikes() const { return model_ && model_->mailsStrikes(); }

// Without `app::` the name would find this method and recurse.
Future<bool> ParentTouch::askParentCode(QWidget* context) { return app::askParentCode(context); }

void ParentTouch::reportStrike(const QString& kind, std::int64_t atMillis, const QString& device,
                               const QString& language) {
  // With no model the strike is dropped.
  if (model_) model_->reportStrike(kind, momentOfMillis(atMillis), device, language);
}

}  // namespace vamsu::app
