#pragma once

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

#include "app/core/Future.h"
#include "app/data/files/FolderFile.h"
#include "app/data/study/StudyRows.h"
#include "app/ui/kit/KitWidget.h"
#include "platform/time/TimerSource.h"

class QLineEdit;
class QVBoxLayout;

namespace vamsu::app {

class Choice;

// The files of one course that a search found.
struct Hits {
  Course course;
  std::vector<FolderFile> files;
  QSet<QString> contentOnly;  // paths found only in the text
  std::vector<Doc> docs;
};

// Every course's folder and documents, and a search over the names and the
// texts of all course folders.
class DocumentsScreen : public KitWidget {
  Q_OBJECT

 public:
  static constexpr int kSearchDelayMs = 300;
  static constexpr int kShownHits = 25;

  explicit DocumentsScreen(bool focusSearch, QWidget* parent = nullptr);
  ~DocumentsScreen() override;

  QLineEdit* searchField() const { return field_; }
  Choice* courseChoice() const { return courses_; }
  // How many searches began; the newest one's results are shown.
  int searches() const { return generation_; }
  bool searching() const { return searching_; }
  const std::optional<std::vector<Hits>>& results() const { return results_; }

 private:
  void changed();
  void search(const QString& text);
  Future<Done> searchCourse(const Course& course, const QString& text, std::shared_ptr<std::vector<Hits>> found);
  bool searchActive() const;
  void fill();
  void fillCourses(QVBoxLayout* column);
  void fillResults(QVBoxLayout* column);
  void addTapped();

  std::optional<QString> chosen_;
  QLineEdit* field_ = nullptr;
  Choice* courses_ = nullptr;
  QWidget* body_ = nullptr;
  QVBoxLayout* bodyColumn_ = nullptr;
  QWidget* content_ = nullptr;
  TimerSource* timers_ = nullptr;
  TimerId timer_{};
  int generation_ = 0;
  std::optional<std::vector<Hits>> results_;
  bool searching_ = false;
};

// Makes the documents screen reachable: the shell's start search, the
// upload sheet's adding to a course folder, the desktop's opener.
void installDocumentScreens();

}  // namespace vamsu::app
