#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>
#include <stdexcept>
#include <string>

#include "app/core/Future.h"

namespace vamsu::app {

class CloudStudy;

// The study file is missing from the cloud folder, but the folder shows
// that it is on its way.
class StudyOnItsWay : public std::runtime_error {
 public:
  StudyOnItsWay() : std::runtime_error("The study is still on its way") {}
};

// Where the backend keeps the study file, its backups and the documents.
class VamsuStorage {
 public:
  virtual ~VamsuStorage() = default;

  virtual QString folder() const = 0;
  virtual QString label() const = 0;
  // Whether a folder link placed the study; never on this platform.
  virtual bool linked() const { return false; }
  // The cloud access when this is the cloud folder's storage, else none.
  virtual CloudStudy* cloud() const { return nullptr; }

  // The study file's stamp; none when there is no file.
  virtual Future<std::optional<std::string>> stamp() = 0;
  // The study file's text; none when there is no study (fails with
  // StudyOnItsWay when it is still arriving).
  virtual Future<std::optional<std::string>> read() = 0;
  // Replaces the study file in one step; answers the new stamp.
  virtual Future<std::optional<std::string>> write(const std::string& text) = 0;
  // Today's backup and the rotation, where backups are kept.
  virtual Future<Done> backup() = 0;
  // Brings a local copy up to date before a commit.
  virtual Future<Done> latest() = 0;

  // Documents, by their path inside the storage's document folder.
  virtual Future<Done> saveFile(const QString& path, const QByteArray& bytes) = 0;
  virtual QUrl fileUrl(const QString& path) const = 0;
  virtual Future<Done> removeFile(const QString& path) = 0;
};

}  // namespace vamsu::app
