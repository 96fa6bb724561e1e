#pragma once

#include <QSet>
#include <QString>

#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

class FirstCard;
class PageFrame;
class Segments;
class TaskCheckRow;

// The developers' showcase of the kit with made-up Dutch data, shown in
// place of the app when VAMSU_KIT is set. Its taps change only its own
// state (the done samples and the study-time range); nothing reads or
// writes the study.
class KitGallery : public KitWidget {
  Q_OBJECT

 public:
  explicit KitGallery(QWidget* parent = nullptr);

  QString range() const { return range_; }
  const QSet<int>& done() const { return done_; }
  PageFrame* frame() const { return frame_; }
  FirstCard* firstCard() const { return first_; }
  TaskCheckRow* taskRow(int i) const { return tasks_[i]; }
  Segments* segments() const { return segments_; }

 private:
  void toggle(int sample);

  QString range_ = QStringLiteral("D");
  QSet<int> done_;
  PageFrame* frame_;
  FirstCard* first_;
  TaskCheckRow* tasks_[3] = {};
  Segments* segments_;
};

}  // namespace vamsu::app
