#include "app/ui/sheets/DocSheet.h"

#include <QPointer>

#include <algorithm>

#include "app/data/store/AppStore.h"
#include "app/ui/fields/Choice.h"
#include "app/ui/fields/FormParts.h"
#include "app/ui/root/RootNavigator.h"
#include "app/ui/root/StoreScope.h"
#include "app/ui/sheets/Confirm.h"
#include "app/ui/sheets/SheetForm.h"
#include "platform/json/Json.h"

namespace vamsu::app {
namespace {

std::vector<Choice::Option> kindOptions() {
  std::vector<Choice::Option> options;
  for (const auto& [value, label] : documentKinds()) options.push_back({value, label});
  return options;
}

}  // namespace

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
  courseChoice_ = new CourseChoice(course_, [this](const std::optional<QString>& id) {
    course_ = id;
    courseChoice_->setCourse(id);
  }, this);
  kindChoice_ = new Choice(kindOptions(), kind_, [this](const std::optional<QVariant>& value) {
    kind_ = value ? value->toString() : QStringLiteral("other");
    kindChoice_->setValue(kind_);
  }, {}, this);
  author_ = sheetText(QStringLiteral("Auteur"), document_.author.value_or(QString()), {}, this);
  setForm({title_, courseChoice_, new Labeled(QStringLiteral("Soort"), kindChoice_, this), author_},
          {.title = QStringLiteral("Document"), .onSave = [this] { return save(); }, .onDelete = [this] { remove(); }});
  changes_.keepStart(true, [this] { return values(); });
}

void DocSheet::show(QWidget* context, const Doc& document) {
  showSheet(context, [document](QWidget* parent) { return new DocSheet(document, parent); });
}

Json DocSheet::values() const {
  return Json{{"title", jsonText(fieldText(title_).trimmed())},
              {"author", jsonOf(emptyToNull(fieldText(author_)))},
              {"course_id", jsonOf(course_)},
              {"kind", jsonText(kind_)}};
}

Future<Done> DocSheet::save() {
  if (fieldText(title_).trimmed().isEmpty()) return done();
  QPointer<DocSheet> self(this);
  return StoreScope::read(this)
      .save("documents", document_.id.toStdString(), values(), changes_.before())
      .then([self](bool ok) {
        if (ok && self) self->close();
        return Done{};
      });
}

void DocSheet::remove() {
  QPointer<DocSheet> self(this);
  const Doc document = document_;
  confirm(this, document.title + QStringLiteral(" verwijderen?")).listen([self, document](const bool* yes, auto) {
    if (!self || !yes || !*yes) return;
    auto gone = std::make_shared<bool>(false);
    // Closed only once the row is gone: a failed removal stays here with
    // the store's text.
    self->frame()
        ->run([self, document, gone] {
          AppStore& store = StoreScope::read(self);
          QPointer<AppStore> alive(&store);
          return store.deleteDocument(document).then([alive, document, gone](const Done&) {
            if (!alive) return Done{};
            const auto& rows = *alive->documents();
            *gone = std::none_of(rows.begin(), rows.end(), [&](const Doc& d) { return d.id == document.id; });
            return Done{};
          });
        })
        .listen([self, gone](const Done*, std::exception_ptr) {
          if (self && *gone) self->close();
        });
  });
}

}  // namespace vamsu::app
