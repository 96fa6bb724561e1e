#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

#include "app/core/Future.h"

namespace vamsu::app {

class FileMemory;
class LocalBackend;
class StudyTables;
class StudyFigures;
struct CloudState;
class WaitList;

// The switches this device keeps in its device settings: the trees, the
// course page's layout, the assistant step, sharing the focus session
// through the cloud folder, and where the study lives. Each is taken up
// again on every load; `settingsChanged` tells every change.
class StoreSettings : public QObject {
  Q_OBJECT

 public:
  // The course page's blocks: left column, right column, narrow layout.
  struct CourseLayout {
    std::vector<QString> left, right, narrow;
    bool operator==(const CourseLayout&) const = default;
  };

  StoreSettings(StudyTables& study, const StudyFigures& figures, LocalBackend& backend, FileMemory& memory);

  const CourseLayout& courseLayout() const { return courseLayout_; }
  void setCourseLayout(CourseLayout layout);

  // Trees on: the active programme's choice, else this device's.
  bool trees() const;
  bool treesSetting() const { return treesSetting_; }
  void setTrees(bool on);

  bool aiStep() const { return aiStepTrial_; }
  bool aiStepOffer() const { return aiStepOffer_; }
  bool aiStepSeen() const { return aiStepSeen_; }
  void showAiStepTrial();
  void sawAiStep();
  void closeAiStep();

  // -- the cloud folder --
  bool cloudSync() const { return cloudSync_; }
  Future<Done> setCloudSync(bool on);
  bool cloudStudy() const;
  Future<std::optional<CloudState>> cloudStudyState();
  Future<Done> joinCloudStudy(bool keepShared);
  Future<Done> leaveCloudStudy();

  // -- where the study lives, and its account --
  // The settings remind the user to give the study a place.
  bool remindLink() const;
  // Before the first-run setup makes rows: a study without a place stays on
  // this device, and the study file is read again when it changed.
  Future<Done> settleStudyPlace();
  // The account of the study's storage: whether it is claimed and open to
  // sign up, and signing in or up. The study here is local: claimed, with
  // nothing to sign in to.
  bool studyClaimed() const;
  bool signupOpen() const;
  Future<Done> signIn(const QString& email, const QString& password);
  Future<Done> signUp(const QString& email, const QString& password);

  // -- what the load and the first-run setup do --
  // Takes the switches up from the device settings, each on its own.
  void recall();
  // A programme made on another device takes this device's trees choice.
  void shareTrees();
  // The setup makes a programme: the assistant step is offered unless it
  // was seen, and not when the programme could not be made.
  void offerAiStep() { aiStepOffer_ = !aiStepSeen_; }
  void withdrawAiStep() { aiStepOffer_ = false; }
  // The setup's trees choice, kept until a programme holds one.
  void treesChosen(bool trees) { treesSetting_ = trees; }
  // Tells `settingsChanged` (unless disposed).
  void tell();
  void dispose() { disposed_ = true; }

 signals:
  // A setting kept in the device settings changed: trees, the course
  // layout, the AI step, the cloud switch, where the study lives, or a
  // setting the load recalled.
  void settingsChanged();
  // The cloud sync was switched off: what follows (the other devices' side
  // lets go of them) is added to `waits`, and the switch is done once that
  // is.
  void syncSwitchedOff(vamsu::app::WaitList* waits);

 private:
  StudyTables& study_;
  const StudyFigures& figures_;
  LocalBackend& backend_;
  FileMemory& memory_;

  CourseLayout courseLayout_;
  bool treesSetting_ = true;
  bool aiStepOffer_ = false, aiStepSeen_ = false, aiStepTrial_ = false;
  bool cloudSync_ = false;
  bool disposed_ = false;
};

}  // namespace vamsu::app
