/*
 * Builds the list rows for files and stored documents, and the section that holds them. The
 * general row lays out a tile, two labels and an optional menu button, and leaves all behaviour to
 * the callbacks it is given. The document row derives its texts from a stored document and
 * supplies those callbacks itself: a tap asks the store for an address, the menu opens a sheet.
 */
#include "app/ui/documents/DocRows.h"

#include <QHBoxLayout>
#include <QStringList>
#include <QVBoxLayout>

#include "app/data/files/FileOps.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/l10n/Formats.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/KitV1.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/sheets/DocSheet.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

FileRow::FileRow(DocGlyph glyph, const QString& title, const QString& meta, std::function<void()> onTap,
                 std::function<void(QWidget* anchor)> onMore, QWidget* parent)
    : KitWidget(parent), glyph_(glyph) {
  // A card places its children at the left; a row still takes its width.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 8, 0, 8);
  row->setSpacing(0);
  auto* content = new KitWidget;
  auto* inner = new QHBoxLayout(content);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(12);
  inner->addWidget(new DocTile(glyph, content));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  title_ = new KitLabel(title, [](const QWidget* w) { return ThemeX::ty(w).rowTitle().withWeight(400); }, 1, content);
  title_->setObjectName(QStringLiteral("rij-titel"));
  meta_ = new KitLabel(
      meta, [](const QWidget* w) { return ThemeX::ty(w).meta().withColor(ThemeX::c(w).textSecondary); }, 1, content);
  meta_->setObjectName(QStringLiteral("rij-meta"));
  // A hidden label takes no room in the layout, so without a meta line the title stands alone
  // beside the tile.
  meta_->setVisible(!meta.isEmpty());
  texts->addWidget(title_);
  texts->addWidget(meta_);
  inner->addLayout(texts, 1);
  body_ = new Pressable(content, std::move(onTap), this);
  row->addWidget(body_, 1);
  // Without a menu callback no button is made and `more_` stays null, so callers of more() must
  // check it.
  if (onMore) {
    auto* dots = new KitWidget;
    auto* box = new QHBoxLayout(dots);
    box->setContentsMargins(10, 10, 4, 10);
    box->addWidget(new DocGlyphView(DocGlyph::more, 18, role(&AppColors::textSoft), dots));
    more_ = new Pressable(dots, {}, this);
    more_->setObjectName(QStringLiteral("meer"));
    // The button passes itself as the anchor; `more_` is read at the tap, when it has long been
    // set.
    more_->setOnTap([this, onMore = std::move(onMore)] { onMore(more_); });
    row->addWidget(more_);
  }
}

QString FileRow::title() const { return title_->text(); }
QString FileRow::meta() const { return meta_->text(); }

// Missing parts leave no stray separator: a "reader" without an author or size gives just
// "Reader". A known size of 0 is still shown, because only its presence is tested.
QString docMeta(const Doc& document) {
  QStringList parts{docKindLabel(document.kind)};
  if (document.author && !document.author->isEmpty()) parts << *document.author;
  if (document.sizeBytes) parts << fmtSize(*document.sizeBytes);
  return parts.join(QStringLiteral(" \u00b7 "));
}

// The base is built before `document_`, so its texts come from the parameter. The menu callback
// reads `document_` only when tapped, after construction.
DocRow::DocRow(const Doc& document, QWidget* parent)
    : FileRow(docIcon(document.kind), document.title, docMeta(document), {},
              [this](QWidget*) { DocSheet::show(this, document_); }, parent),
      document_(document) {
  setObjectName(QStringLiteral("document:") + document.id);
  body()->setOnTap([this] { open(); });
}

// The address arrives through a future; when there is none, the tap has no effect.
void DocRow::open() {
  StoreScope::read<StudyEditor>(this).documentUrl(document_).then(this, [](const std::optional<QUrl>& address) {
    if (address) openAddress(*address);
    return Done{};
  });
}

QWidget* wideSection(const QString& title, const QString& note, std::optional<int> count, QWidget* trailing,
                     const std::vector<QWidget*>& children, QWidget* parent) {
  Section::Header header;
  header.title = title;
  header.note = note;
  header.count = count;
  header.trailing = trailing;
  auto* section = new Section(header, children, parent);
  // Must follow the section's construction, which gives the children their parent and layout.
  // Clearing the alignment lets a child fill its cell; a child whose parent has no layout is left
  // alone.
  for (QWidget* child : children) {
    if (QWidget* inner = child->parentWidget(); inner && inner->layout()) inner->layout()->setAlignment(child, {});
  }
  return section;
}

}  // namespace vamsu::app
