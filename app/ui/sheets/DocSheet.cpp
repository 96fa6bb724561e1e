/*
 * Edits one document row in a form and saves or deletes it through the StudyEditor. The course and
 * kind choices write to members, while the title and author are read from their fields when
 * values() is called. Saving passes the new values together with those kept at the start, and
 * closes on success. Deleting asks first, then looks in the tables whether the row is really gone
 * before it closes.
 */
#include "app/ui/sheets/DocSheet.h"

#include <algorithm>

#include "app/data/store/StudyTables.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/ui/fields/Choice.h"
#include "app/ui/fields/FormParts.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/sheets/Confirm.h"
#include "app/ui/sheets/SheetForm.h"

namespace vamsu::app {
namespace {

std::vector<Choice::Option> kindOptions() {
  std::vector<Choice::Option> options;
  for (const auto& [value, label] : documentKinds()) options.push_back({value, label});
  return options;
}

}  // namespace

// The list is built once on first use, so the returned reference stays valid. The first half of a
// pair is the value kept in the document's kind, the second is only shown; renaming a first half
// would leave stored kinds without a matching option.
const std::vector<std::pair<QString, QString>>& documentKinds() {
  static const std::vector<std::pair<QString, QString>> kinds{
      {QStringLiteral("slides"), QStringLiteral("Slides")},         {QStringLiteral("reader"), QStringLiteral("Reader")},
      {QStringLiteral("book"), QStringLiteral("Boek")},             {QStringLiteral("exam"), QStringLiteral("Oud tentamen")},
      {QStringLiteral("summary"), QStringLiteral("Samenvatting")},  {QStringLiteral("notes"), QStringLiteral("Aantekeningen")},
      {QStringLiteral("assignment"), QStringLiteral("Opdracht")},   {QStringLiteral("other"), QStringLiteral("Overig")}};
  return kinds;
}

DocSheet::DocSheet(Doc document, QWidget* parent) : ItemSheetBase(parent), document_(std::move(document)) {
  setObjectName(QStringLiteral("docSheet"));
  course_ = document_.courseId;
  kind_ = document_.kind;
  title_ = sheetText(QStringLiteral("Titel"), document_.title, {}, this);
  // The callback updates both the member, which values() reads, and the choice, which shows it;
  // leaving out one of them would let the screen and the saved value differ.
  courseChoice_ = new CourseChoice(course_, [this](const std::optional<QString>& id) {
    course_ = id;
    courseChoice_->setCourse(id);
  }, this);
  kindChoice_ = new Choice(kindOptions(), kind_, [this](const std::optional<QVariant>& value) {
    // A choice reported without a value falls back to "other", so kind_ always gets a value here.
    kind_ = value ? value->toString() : QStringLiteral("other");
    kindChoice_->setValue(kind_);
  }, {}, this);
  author_ = sheetText(QStringLiteral("Auteur"), document_.author.value_or(QString()), {}, this);
  setForm({title_, courseChoice_, new Labeled(QStringLiteral("Soort"), kindChoice_, this), author_},
          {.title = QStringLiteral("Document"), .onSave = [this] { return save(); }, .onDelete = [this] { remove(); }});
  // Comes last because values() reads the fields and members set above; taken earlier, the start
  // values would be read from fields that are still null.
  changes_.keepStart(true, [this] { return values(); });
}

void DocSheet::show(QWidget* context, const Doc& document) {
  showSheet(context, [document](QWidget* parent) { return new DocSheet(document, parent); });
}

DocFields DocSheet::values() const {
  return DocFields{.title = fieldText(title_).trimmed(),
                   .author = emptyToNull(fieldText(author_)),
                   .courseId = course_,
                   .kind = kind_};
}

Future<Done> DocSheet::save() {
  // A blank title, also one of spaces only, ends here without writing or closing.
  if (fieldText(title_).trimmed().isEmpty()) return done();
  return StoreScope::read<StudyEditor>(this)
      .saveDocument(document_.id, values(), changes_.before())
      .then(this, [this](bool ok) {
        if (ok) close();
        return Done{};
      });
}

void DocSheet::remove() {
  // A copy travels through the callbacks below, so the question, the removal and the check all use
  // the same row.
  const Doc document = document_;
  confirm(this, document.title + QStringLiteral(" verwijderen?")).listen(this, [this, document](const bool* yes, auto) {
    // The answer arrives as a pointer that may be null, so both a missing answer and a "no" stop
    // here.
    if (!yes || !*yes) return;
    // Shared by the work and the listener below, because the listener is only told that the work
    // ended, not whether the row went.
    auto gone = std::make_shared<bool>(false);
    // Closed only once the row is gone: a failed removal stays here with
    // the store's text.
    frame()
        ->run([this, document, gone] {
          // The tables serve as the context of the check, which captures them and not the sheet,
          // so it touches no member of the sheet.
          const StudyTables* study = &StoreScope::read<StudyTables>(this);
          return StoreScope::read<StudyEditor>(this).deleteDocument(document).then(
              study, [study, document, gone](const Done&) {
                const StoreList<Doc> rows = study->documents();
                *gone = std::none_of(rows->begin(), rows->end(), [&](const Doc& d) { return d.id == document.id; });
                return Done{};
              });
        })
        .listen(this, [this, gone](const Done*, std::exception_ptr) {
          if (*gone) close();
        });
  });
}

}  // namespace vamsu::app
