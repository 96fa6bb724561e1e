#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "app/data/files/FolderFile.h"
#include "app/ui/kit/KitWidget.h"
#include "platform/time/TimerSource.h"

class QVBoxLayout;

namespace vamsu::app {

class Choice;
class LinkBtn;

// What a course folder holds, listed anew on start, after every file
// action, every 15 s and when the folder changes; a category choice when
// the folder holds two or more categories, and "Alle n bestanden" /
// "Minder" when more files are there than it shows collapsed.
class FolderDocs : public KitWidget {
  Q_OBJECT

 public:
  static constexpr int kRefreshMs = 15000;

  FolderDocs(const QString& folder, int collapsed, QWidget* parent = nullptr);
  ~FolderDocs() override;

  const QString& folder() const { return folder_; }
  void setFolder(const QString& folder);
  bool loaded() const { return files_.has_value(); }
  bool expanded() const { return expanded_; }
  Choice* categoryChoice() const { return choice_; }
  // The names of the rows shown, top to bottom.
  QStringList shownNames() const;

 private:
  void load();
  void arm();
  void fill();
  void setFiles(std::vector<FolderFile> files);

  QString folder_;
  int collapsed_;
  std::optional<std::vector<FolderFile>> files_;
  bool expanded_ = false;
  int generation_ = 0;
  TimerSource* timers_ = nullptr;
  TimerId timer_{};
  QVBoxLayout* column_;
  QWidget* content_ = nullptr;
  Choice* choice_ = nullptr;
};

}  // namespace vamsu::app
