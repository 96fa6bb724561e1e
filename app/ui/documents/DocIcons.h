#pragma once

#include <QString>

#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

// The pictures of files and stored documents, drawn on a 24 grid.
enum class DocGlyph { slides, book, pencil, clipboard, lines, seal, document, text, photo, folder, more };

// A category's picture; a file whose extension is a photo's shows a photo
// when `name` is given.
DocGlyph categoryIcon(const QString& category, const QString& name = {});
// A stored document's picture and label by its kind ("slides", "exam", …);
// a kind not in the table is its own label with the plain document.
DocGlyph docIcon(const QString& kind);
QString docKindLabel(const QString& kind);

class DocGlyphView : public KitWidget {
  Q_OBJECT

 public:
  DocGlyphView(DocGlyph glyph, double size, KitColor color, QWidget* parent = nullptr);
  DocGlyph glyph() const { return glyph_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DocGlyph glyph_;
  double size_;
  KitColor color_;
};

// The 38 by 38 tile (corners of 11, `track`) with a picture of 18.
class DocTile : public KitWidget {
  Q_OBJECT

 public:
  DocTile(DocGlyph glyph, QWidget* parent = nullptr);
  DocGlyph glyph() const { return glyph_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DocGlyph glyph_;
};

}  // namespace vamsu::app
