#pragma once

#include <QPointer>

#include "app/ui/screens/touch/TouchParent.h"

namespace vamsu::app {

class ParentMode;

// Parent mode as the touch moment's emergency stop and bypass notice reach
// it: the code asked on its page over the app, strikes mailed through the
// model. Installed by the root for as long as its store lives.
class ParentTouch : public touch::TouchParent {
 public:
  explicit ParentTouch(ParentMode& model);
  ~ParentTouch() override;

  bool mailsStrikes() const override;
  Future<bool> askParentCode(QWidget* context) override;
  void reportStrike(const QString& kind, std::int64_t atMillis, const QString& device,
                    const QString& language) override;

 private:
  QPointer<ParentMode> model_;
};

}  // namespace vamsu::app
