/*
 * Takes files from the user and stores them one after another, or passes a chosen course on to a
 * handler set elsewhere. The save button runs pick(), which either closes the sheet and hands over
 * or asks for files and starts upload(). That method handles one file per call and continues
 * itself from the result of the last. The handler and the file picker are process-wide and may be
 * replaced through the two static setters.
 */
#include "app/ui/sheets/UploadSheet.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include <stdexcept>

#include "app/data/AppError.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/ui/fields/Choice.h"
#include "app/ui/fields/FormParts.h"
#include "app/ui/base/Reveal.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/sheets/DocSheet.h"
#include "platform/files/FileSystem.h"

namespace vamsu::app {
namespace {

std::vector<Choice::Option> kindOptions() {
  std::vector<Choice::Option> options;
  for (const auto& [value, label] : documentKinds()) options.push_back({value, label});
  return options;
}

// A static inside a function is made on first use, so a setter may run at any point of start-up.
// It stays empty until set, and pick() tests for that.
UploadSheet::AddToCourse& addToCourse() {
  static UploadSheet::AddToCourse add;
  return add;
}

UploadSheet::FilePicker& filePicker() {
  static UploadSheet::FilePicker picker;
  return picker;
}

// The dialog blocks until it is closed, so its answer can be wrapped as a finished future.
// Cancelling gives an empty list.
Future<QStringList> dialogFiles(QWidget* context) {
  return Future<QStringList>::ready(QFileDialog::getOpenFileNames(context->window()));
}

}  // namespace

void UploadSheet::setAddToCourse(AddToCourse add) { addToCourse() = std::move(add); }
void UploadSheet::setFilePicker(FilePicker picker) { filePicker() = std::move(picker); }

UploadSheet::UploadSheet(std::optional<QString> course, QWidget* parent) : ItemSheetBase(parent), course_(std::move(course)) {
  setObjectName(QStringLiteral("uploadSheet"));
  courseChoice_ = new CourseChoice(course_, [this](const std::optional<QString>& id) {
    course_ = id;
    courseChoice_->setCourse(id);
    // The kind is asked only without a course, as a known course is handed over and its files are
    // not given a kind here.
    kindBox_->setVisible(!course_);
    if (!course_) reveal(kindBox_);
  }, this);
  kindChoice_ = new Choice(kindOptions(), kind_, [this](const std::optional<QVariant>& value) {
    // A cleared choice becomes "other", although the sheet opens on "slides".
    kind_ = value ? value->toString() : QStringLiteral("other");
    kindChoice_->setValue(kind_);
  }, {}, this);
  kindBox_ = new Labeled(QStringLiteral("Soort"), kindChoice_, this);
  kindBox_->setVisible(!course_);
  setForm({courseChoice_, kindBox_}, {.title = QStringLiteral("Documenten toevoegen"),
                                      .onSave = [this] { return pick(); },
                                      .saveLabel = QStringLiteral("Kies bestanden")});
}

void UploadSheet::show(QWidget* context, std::optional<QString> course) {
  showSheet(context, [course](QWidget* parent) { return new UploadSheet(course, parent); });
}

// With a text such as "2 van 5" the button shows it and is disabled, so no second run can start
// during the first. With nothing the normal label returns and the button works again.
void UploadSheet::setProgress(std::optional<QString> progress) {
  progress_ = std::move(progress);
  frame()->setSaveLabel(progress_.value_or(QStringLiteral("Kies bestanden")));
  frame()->setSaveDisabled(progress_.has_value());
}

Future<Done> UploadSheet::pick() {
  StudyTables& store = StoreScope::read<StudyTables>(this);
  if (course_) {
    for (const Course& course : *store.courses()) {
      // An id that matches no course falls through to the file picker below.
      if (course.id != *course_) continue;
      // Found before close(), since the search starts from this sheet; the handler then gets the
      // navigator as its context.
      QPointer<QWidget> navigator(RootNavigator::find(this));
      close();
      if (addToCourse() && navigator) addToCourse()(navigator, course);
      return done();
    }
  }
  const FilePicker picker = filePicker() ? filePicker() : FilePicker(dialogFiles);
  return picker(this).then(this, [this](const QStringList& files) -> Future<Done> {
    if (files.isEmpty()) return done();
    return upload(files, 0, std::make_shared<bool>(false));
  });
}

// Works through the list by index: with three files the calls run from 0 to 3, and the call with 3
// finishes. The flag is shared because each step gets its own copies of the arguments, yet one
// failed store must be remembered to the end. Such a failure does not stop the files after it.
Future<Done> UploadSheet::upload(QStringList files, int index, std::shared_ptr<bool> failed) {
  if (index >= files.size()) {
    // Every file was tried; one that did not store keeps the sheet open
    // with the store's text.
    if (*failed) {
      setProgress(std::nullopt);
    } else {
      close();
    }
    return done();
  }
  setProgress(QStringLiteral("%1 van %2").arg(index + 1).arg(files.size()));
  const QString path = files[index];
  QByteArray bytes;
  try {
    // Only a regular file is read: a FIFO or a device picked by mistake
    // would hold the window or never end.
    const std::string read = FileSystem::real().read(path, FileSystem::kMaxReadBytes);
    // The size is passed along, so zero bytes inside a file do not cut it short.
    bytes = QByteArray(read.data(), static_cast<qsizetype>(read.size()));
  } catch (const FileError&) {
    // The files before it stay stored; the rest are left.
    SheetFrame::showError(friendlyError(std::current_exception()));
    return done();
  }
  StudyEditor& store = StoreScope::read<StudyEditor>(this);
  // Only the file name goes along, not the folder it came from.
  return store.uploadDocument(bytes, course_, kind_, QFileInfo(path).fileName())
      .then(this, [this, files, index, failed](bool ok) -> Future<Done> {
        if (!ok) *failed = true;
        return upload(files, index + 1, failed);
      });
}

}  // namespace vamsu::app
