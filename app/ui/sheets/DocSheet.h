#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

#include "app/core/Future.h"
#include "app/data/store/study/StudyFields.h"
#include "app/data/study/StudyRows.h"
#include "app/ui/sheets/SheetParts.h"
#include "app/ui/sheets/SheetValues.h"

namespace vamsu::app {

class Choice;
class CourseChoice;

// The document kinds in their order: value and label.
const std::vector<std::pair<QString, QString>>& documentKinds();

// Edits the title, course, kind and author of a document; deletes it with
// its stored file after a question.
class DocSheet : public ItemSheetBase {
  Q_OBJECT

 public:
  DocSheet(Doc document, QWidget* parent);

  static void show(QWidget* context, const Doc& document);

  DocFields values() const;
  QWidget* titleField() const { return title_; }
  QWidget* authorField() const { return author_; }
  CourseChoice* courseChoice() const { return courseChoice_; }
  Choice* kindChoice() const { return kindChoice_; }

 private:
  Future<Done> save();
  void remove();

  Doc document_;
  std::optional<QString> course_;
  QString kind_;
  QWidget* title_ = nullptr;
  QWidget* author_ = nullptr;
  CourseChoice* courseChoice_ = nullptr;
  Choice* kindChoice_ = nullptr;
  OnlyChanges<DocFields> changes_;
};

}  // namespace vamsu::app
