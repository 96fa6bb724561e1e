#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/Future.h"
#include "app/data/study/Study.h"
#include "app/data/study/VamsuStorage.h"

namespace vamsu::app {

// The study in memory, the storage it came from and what is known of that
// file: its stamp and its read error. Every part that reads or writes the
// study goes through this one copy, and it is the one that tells the app
// which tables changed.
class HeldStudy : public QObject {
  Q_OBJECT

 public:
  // What a move to another storage puts back when it fails.
  struct Saved {
    Study tables;
    std::optional<QString> readError;
    std::optional<std::string> stamp;
    std::shared_ptr<VamsuStorage> storage;
  };

  HeldStudy(std::shared_ptr<VamsuStorage> storage, bool offThread);

  const Study& tables() const { return tables_; }
  const std::optional<QString>& readError() const { return readError_; }
  const std::optional<std::string>& stamp() const { return stamp_; }
  bool moving() const { return moving_; }
  VamsuStorage& storage() const { return *storage_; }
  const std::shared_ptr<VamsuStorage>& storageHandle() const { return storage_; }
  // The copy the loss guard compares with: none while a move is under way,
  // since the study of the storage left behind says nothing of the next.
  Study guardCopy() const { return moving_ ? Study() : tables_; }
  // The file's stamp now, or none when it cannot be told.
  Future<std::optional<std::string>> fileStamp() const;

  // Takes a study over as the memory copy; `announce` tells the app which
  // tables may have changed.
  void take(Study study, const std::optional<std::string>& stamp, bool announce);
  void adopt(const Study& study, const std::optional<std::string>& stamp) { take(study, stamp, true); }
  void setReadError(std::optional<QString> text);

  // Switches to another storage with nothing yet read from it.
  Saved beginMove(std::shared_ptr<VamsuStorage> next);
  void restore(const Saved& saved);

  void announce(const std::vector<std::string>& names);
  void announceWritten(const std::vector<std::string>& names);

 signals:
  void changes(const QString& table);
  void written(const QString& table);
  void readErrorChanged();

 private:
  // Lets go of a study that was replaced; off the UI thread when the
  // storage works off it, since freeing a long study takes a while.
  void release(Study old);
  void post(std::function<void()> fn);

  std::shared_ptr<VamsuStorage> storage_;
  bool offThread_ = false;
  Study tables_;
  std::optional<QString> readError_;
  std::optional<std::string> stamp_;
  bool moving_ = false;
};

}  // namespace vamsu::app
