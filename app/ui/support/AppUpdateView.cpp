/*
 * Adapts the update check to the card's interface by forwarding calls and its change signal; it
 * keeps no state of its own.
 */
#include "app/ui/support/AppUpdateView.h"

#include "app/data/update/AppUpdate.h"

namespace vamsu::app {

AppUpdateView::AppUpdateView(AppUpdate& update, QObject* parent) : UpdateView(parent), update_(update) {
  connect(&update_, &AppUpdate::changed, this, &UpdateView::changed);
}

bool AppUpdateView::storeFound() const { return update_.store().has_value(); }

bool AppUpdateView::visible(bool inFocus) const { return update_.visible(inFocus); }

// With no store found, the page for Mac is used.
QString AppUpdateView::page() const { return update_.page(update_.store().value_or(UpdateStore::Mac)); }

void AppUpdateView::dismiss() { update_.dismiss(); }

}  // namespace vamsu::app
