#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/ui/kit/KitWidget.h"

class QLineEdit;

namespace vamsu::app {

class PrimaryButton;
class SetupActivities;
class SetupStage;
class Switch;
class KitLabel;
class Choice;
class Wrap;
struct ZuveziTap;

// The first-run setup, shown while the study is loaded and holds no
// programme: one question at a time — whether the study comes from another
// device through the cloud folder, whether the user has a touchpoint, and
// what they will focus on. "Begin" creates the programme and its
// activities; the root then shows the app. The use is preset to focus, so
// the use question and the study form exist but are not reached here.
class SetupScreen : public KitWidget {
  Q_OBJECT

 public:
  enum class Step { Sync, Tag, Use, Focus, Study };
  using Opener = std::function<void(const QUrl&)>;

  explicit SetupScreen(QWidget* parent = nullptr);
  ~SetupScreen() override;

  // Opens an address outside the app (the shop); by default in the
  // desktop's browser. `setShopOpener` replaces that, none restores it.
  static void openShop(const QUrl& url);
  static void setShopOpener(Opener opener);

  Step step() const { return step_; }
  SetupStage* stage() const { return stage_; }
  bool busy() const { return busy_; }

 private:
  // Which question stands now, and the page for it: built anew when the
  // question changes, else brought up to date in place.
  void present();
  Step chooseStep() const;
  bool asksSync() const;
  bool asksTag() const;
  SetupStage* build(Step step);
  SetupStage* syncQuestion();
  SetupStage* tagQuestion();
  SetupStage* useQuestion();
  SetupStage* focusForm();
  SetupStage* studyForm();
  void fill();
  void fillChips();
  QWidget* treesSwitch();
  QWidget* textButton(const QString& label, const QString& key, std::function<void()> onTap);

  void syncYes();
  void probe();
  void onTap(const ZuveziTap& tap);
  void checkLaunchTouch();
  void addOwn();
  void save();
  void setBusy(bool busy);


  Step step_ = Step::Sync;
  SetupStage* stage_ = nullptr;

  // The state of the questions.
  QString division_;
  int years_ = 1;
  bool busy_ = false;
  bool trees_ = true;
  std::optional<QString> use_;
  std::unique_ptr<SetupActivities> activities_;
  bool tagAnswered_ = false;
  bool syncDeclined_ = false;
  std::optional<QString> syncError_;
  bool syncFetching_ = false;
  bool nameFilled_ = false;
  QString nameText_, institutionText_, ownText_;
  // The screen's life, for answers that come after it is gone.

  // The widgets of the page on screen that change in place.
  QPointer<PrimaryButton> mainButton_;
  QPointer<PrimaryButton> secondButton_;
  QPointer<KitLabel> errorLine_;
  QPointer<QWidget> errorGap_;
  QPointer<QWidget> chipSlot_;
  QPointer<Wrap> chips_;
  QPointer<QLineEdit> ownField_;
  QPointer<Switch> treesSwitch_;
};

}  // namespace vamsu::app
