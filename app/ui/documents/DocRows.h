#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "app/data/study/StudyRows.h"
#include "app/ui/documents/DocIcons.h"
#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

class KitLabel;
class Pressable;

// A row of one file or document: its tile, the title on one line, a muted
// meta line, and, when it has a menu, a "…" button at its end.
class FileRow : public KitWidget {
  Q_OBJECT

 public:
  FileRow(DocGlyph glyph, const QString& title, const QString& meta, std::function<void()> onTap,
          std::function<void(QWidget* anchor)> onMore = {}, QWidget* parent = nullptr);

  QString title() const;
  QString meta() const;
  DocGlyph glyph() const { return glyph_; }
  Pressable* body() const { return body_; }
  Pressable* more() const { return more_; }

 private:
  DocGlyph glyph_;
  KitLabel* title_;
  KitLabel* meta_;
  Pressable* body_;
  Pressable* more_ = nullptr;
};

// The meta line of a stored document: its kind's label, the author and the
// size, as far as known.
QString docMeta(const Doc& document);

// A stored document: a tap opens its address outside the app, "…" its sheet.
class DocRow : public FileRow {
  Q_OBJECT

 public:
  explicit DocRow(const Doc& document, QWidget* parent = nullptr);
  const Doc& document() const { return document_; }

 private:
  void open();
  Doc document_;
};

// A kit section whose rows take the card's whole width (a section keeps its
// children at their own width).
QWidget* wideSection(const QString& title, const QString& note, std::optional<int> count, QWidget* trailing,
                     const std::vector<QWidget*>& children, QWidget* parent = nullptr);

}  // namespace vamsu::app
