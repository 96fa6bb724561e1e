/*
 * Offers to link the assistant during setup, with a main button that opens the link sheet and a
 * quieter one that puts it off. Building the step already reports it as seen to the settings;
 * closing it is a separate call, made by the later button or once the sheet has ended with a
 * linked client.
 */
#include "app/ui/screens/setup/AiLinkStep.h"

#include <QVBoxLayout>

#include "app/data/store/postbus/PostbusSync.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/screens/setup/SetupStage.h"
#include "app/ui/sheets/ClaudeLinkSheet.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/theme/AppType.h"

namespace vamsu::app {

AiLinkStep::AiLinkStep(QWidget* parent) : KitWidget(parent) {
  setObjectName(QStringLiteral("aiLinkStep"));
  StoreSettings& store = StoreScope::read<StoreSettings>(this);
  // Runs on construction, before either button is used, so merely showing the step counts as
  // having seen it.
  store.sawAiStep();

  PrimaryButton::Options options;
  options.fullWidth = true;
  auto* linkButton = new PrimaryButton(QStringLiteral("Koppel Claude"), [this] { link(); }, options);
  linkButton->setObjectName(QStringLiteral("ai-koppel"));
  auto* space = new QWidget;
  space->setFixedHeight(8);
  auto* laterText = new KitLabel(
      QStringLiteral("Later"),
      [](const QWidget* w) {
        TextStyle s = ThemeX::t(w).bodyMedium;
        s.color = ThemeX::c(w).textSecondary;
        return s;
      },
      1);
  laterText->setAlignment(Qt::AlignHCenter);
  laterText->setContentsMargins(0, 12, 0, 12);
  auto* later = new Pressable(laterText, [this] { StoreScope::read<StoreSettings>(this).closeAiStep(); });
  later->setObjectName(QStringLiteral("ai-later"));
  KitAccess::mark(later, KitAccess::Role::Button, QStringLiteral("Later"));

  SetupStage::Spec spec;
  spec.title = QStringLiteral("Koppel je AI");
  spec.subtitle = QStringLiteral("Vertel Claude hoe het gaat, en het staat in TIRLU.");
  spec.growth = 0.55;
  // Only the starting value; the follower below passes on later changes of the setting.
  spec.tree = store.trees();
  stage_ = new SetupStage(std::move(spec), {linkButton, space, later}, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(stage_);
  StoreScope::follow(this, {&StoreSettings::settingsChanged}, [this] {
    // Taken away by the root (the step closed): nothing to show any more.
    if (const StoreSettings* settings = StoreScope::find<StoreSettings>(this)) stage_->setTree(settings->trees());
  });
}

void AiLinkStep::link() {
  // The link goes through the assistant mailbox, which only a build with a
  // mailbox server starts; without its client there is nothing to open.
  PostbusSync* client = StoreScope::find<PostbusSync>(this);
  if (!client) return;
  // The sheet finishes later, and the client may be gone by then; the QPointer turns null in that
  // case, where a plain pointer would dangle.
  QPointer<PostbusSync> guarded(client);
  ClaudeLinkSheet::show(this, *client).then(this, [this, guarded](const Done&) {
    // Ending the sheet without a link leaves the step open, so the user can try again or choose
    // later.
    if (guarded && guarded->linked()) StoreScope::read<StoreSettings>(this).closeAiStep();
    return Done{};
  });
}

}  // namespace vamsu::app
