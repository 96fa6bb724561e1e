/*
 * Shows course folders and stored documents, or the results of a search over titles, file names
 * and file texts. An edit in the search field restarts a short delay, after which the courses are
 * searched one by one and the combined hits are stored. fill() then rebuilds the whole body from
 * the store, the chosen course and those hits, and it also runs when the store's courses or
 * documents change. The store and timers are fetched in a queued call after construction, and
 * edits before that start no search.
 */
#include "app/ui/documents/DocumentsScreen.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "app/core/Bound.h"
#include "app/core/RunModes.h"
#include "app/data/files/FileOps.h"
#include "app/data/files/FolderViews.h"
#include "app/data/store/StudyTables.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/documents/CourseFiles.h"
#include "app/ui/documents/DocRows.h"
#include "app/ui/documents/FileActions.h"
#include "app/ui/fields/Choice.h"
#include "app/ui/kit/AppIcon.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/KitV1.h"
#include "app/ui/kit/PageFrame.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/nav/Navigation.h"
#include "app/ui/sheets/UploadSheet.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

namespace {

// The search box: a magnifier, the field, and a clear button while it
// holds text.
class SearchBox : public KitWidget {
 public:
  // `field` refers to the caller's own pointer and is filled in here, so the screen can use its
  // `field_` as soon as the box has been constructed.
  SearchBox(QLineEdit*& field, std::function<void()> cleared, QWidget* parent) : KitWidget(parent) {
    setFixedHeight(44);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 6, 0);
    row->setSpacing(9);
    row->addWidget(new AppIcon(AppIcons::search, 17, this, role(&AppColors::textSecondary)));
    field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("zoekveld"));
    field->setPlaceholderText(QStringLiteral("Zoek in je bestanden"));
    field->setFrame(false);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    AppTheme::styleControl(field);
    field->setStyleSheet(QStringLiteral("background: transparent;"));
    row->addWidget(field, 1);
    auto* glyph = new AppIcon(AppIcons::close, 17, nullptr, role(&AppColors::textSoft));
    // The pointer is copied into the callback because `field` itself is a reference. clear() emits
    // textChanged but not textEdited, which is the signal the screen listens to, so `cleared` has
    // to be called explicitly.
    clear_ = new Pressable(glyph, [f = field, cleared = std::move(cleared)] {
      f->clear();
      cleared();
    }, this);
    clear_->setObjectName(QStringLiteral("zoek-wis"));
    row->addWidget(clear_);
    clear_->setVisible(false);
    // textChanged also fires for text set by code, so a search filled in at the start shows the
    // clear button too.
    QObject::connect(field, &QLineEdit::textChanged, clear_, [this](const QString& text) { clear_->setVisible(!text.isEmpty()); });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ThemeX::c(this).track);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
  }

 private:
  Pressable* clear_ = nullptr;
};

QWidget* card(const QString& text) {
  return new AppCard(new EmptyLine(text), QMargins(18, 10, 18, 10));
}

}  // namespace

DocumentsScreen::DocumentsScreen(bool focusSearch, QWidget* parent) : KitWidget(parent) {
  auto* extra = new KitWidget;
  auto* extraColumn = new QVBoxLayout(extra);
  extraColumn->setContentsMargins(0, 0, 0, 0);
  extraColumn->setSpacing(10);
  extraColumn->addWidget(new SearchBox(field_, [this] { changed(); }, extra));
  // No value means all courses. The choice is kept as a course id, so it survives a rebuild of the
  // list from newer rows.
  courses_ = new Choice({}, std::nullopt, [this](const std::optional<QVariant>& value) {
    chosen_ = value ? std::optional<QString>(value->toString()) : std::nullopt;
    fill();
  }, Choice::Flags{false, true}, extra);
  courses_->setObjectName(QStringLiteral("vak-keuze"));
  extraColumn->addWidget(courses_);

  body_ = new KitWidget;
  bodyColumn_ = new QVBoxLayout(body_);
  bodyColumn_->setContentsMargins(0, 0, 0, 0);

  auto* add = new HeaderCircle(AppIcons::plus, QStringLiteral("Toevoegen"), [this] { addTapped(); });
  add->setObjectName(QStringLiteral("toevoegen"));
  Screen::Header header;
  header.title = QStringLiteral("Documenten");
  header.actions = {add};
  header.back = [this] { closePage(this); };
  header.extra = extra;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new Screen(header, {body_}, this));

  // textEdited reports only what the user types, so the setText() below does not start the delay.
  connect(field_, &QLineEdit::textEdited, this, [this] { changed(); });
  if (focusSearch) field_->setFocus();
  const std::optional<QString> start = startSearch();
  // The same minimum of two trimmed characters as in searchActive() and changed(); keep the three
  // equal.
  const bool startsSearching = start && start->trimmed().size() >= 2;
  if (startsSearching) {
    field_->setText(*start);
    // Set by hand, as changed() does not run here; the first fill then leaves an empty space
    // instead of a finished result.
    searching_ = true;
  }
  // The store is found once the screen stands in its page.
  QMetaObject::invokeMethod(
      this,
      [this, startsSearching] {
        // Comes before the first fill and search; from here on changed() no longer returns early.
        timers_ = &StoreScope::timers(this);
        StoreScope::follow(this, {&StudyTables::coursesChanged, &StudyTables::documentsChanged}, [this] { fill(); });
        fill();
        // A search given at the start runs at once, without the typing delay.
        if (startsSearching) search(field_->text().trimmed());
      },
      Qt::QueuedConnection);
}

DocumentsScreen::~DocumentsScreen() {
  // `timers_` is still null when the screen goes before the queued start has run.
  if (timers_ && timer_) timers_->cancel(timer_);
}

bool DocumentsScreen::searchActive() const { return field_->text().trimmed().size() >= 2; }

// Every edit cancels the previous delay, so typing "wi" and then "wis" within 300 ms searches only
// for "wis". Earlier results stay on screen until the new ones arrive; they are dropped only when
// the text becomes shorter than two characters.
void DocumentsScreen::changed() {
  if (!timers_) return;
  if (timer_) timers_->cancel(timer_);
  timer_ = {};
  const QString text = field_->text().trimmed();
  if (text.size() >= 2) {
    searching_ = true;
    timer_ = timers_->start(std::chrono::milliseconds(kSearchDelayMs), bound(this, [this, text] {
                              // The timer has fired, so its id is forgotten first; otherwise the
                              // next edit would cancel a timer that is already done.
                              timer_ = {};
                              search(text);
                            }));
  } else {
    results_.reset();
    searching_ = false;
  }
  fill();
}

void DocumentsScreen::search(const QString& text) {
  // The number taken here is compared when the chain ends, so only the newest search may store its
  // hits.
  const int generation = ++generation_;
  const StudyTables& tables = StoreScope::read<StudyTables>(this);
  const auto courses = tables.courses();
  auto found = std::make_shared<std::vector<Hits>>();
  // One course after another, in the store's order. The steps know each
  // other weakly; the last one holds them, and goes with the screen.
  auto step = std::make_shared<std::function<Future<Done>(std::size_t)>>();
  // A strong pointer inside the function it points to would be a cycle that is never freed.
  std::weak_ptr<std::function<Future<Done>(std::size_t)>> next = step;
  *step = [this, courses, text, found, next](std::size_t index) -> Future<Done> {
    // Ends the chain after the last course. Without courses this happens at index 0, and the
    // result is an empty list, not a missing one.
    if (index >= courses->size()) return Future<Done>::ready(Done{});
    return searchCourse((*courses)[index], text, found).then(this, [next, index](const Done&) {
      const auto again = next.lock();
      return again ? (*again)(index + 1) : Future<Done>::ready(Done{});
    });
  };
  (*step)(0).then(this, [this, generation, found, step](const Done&) {
    // A search overtaken by a newer one is dropped.
    if (generation != generation_) return Done{};
    // Stored before fill(), which reads both members to decide what to show.
    results_ = std::move(*found);
    searching_ = false;
    fill();
    return Done{};
  });
}

// Collects the hits of one course in up to three steps: titles of stored documents, then file
// names in the folder, then file texts. The later steps run in callbacks after this method has
// returned, so the hits are shared between them.
Future<Done> DocumentsScreen::searchCourse(const Course& course, const QString& text,
                                           std::shared_ptr<std::vector<Hits>> found) {
  auto hits = std::make_shared<Hits>();
  hits->course = course;
  const QString lower = text.toLower();
  for (const Doc& doc : *StoreScope::read<StudyTables>(this).documents()) {
    if (doc.courseId == course.id && doc.title.toLower().contains(lower)) hits->docs.push_back(doc);
  }
  // Runs once on each path, as it moves the hits away. A course without hits is not added, so
  // `found` holds only courses that have something to show.
  const auto finish = [hits, found] {
    if (hits->files.empty() && hits->docs.empty()) return Done{};
    sortHits(hits->files, hits->contentOnly);
    found->push_back(std::move(*hits));
    return Done{};
  };
  // Without a folder there is nothing to wait for, and the document hits alone complete the
  // course.
  if (!course.folderPath || course.folderPath->isEmpty()) return Future<Done>::ready(finish());
  const QString folder = *course.folderPath;
  Future<Done> done;
  listFolder(*this, folder).listen(this, [this, hits, folder, text, lower, finish, done](const std::vector<FolderFile>* files,
                                                                                 std::exception_ptr) {
    // A folder that cannot be listed or searched gives what was found.
    if (!files) return done.complete(finish());
    for (const FolderFile& file : *files) {
      if (file.name.toLower().contains(lower)) hits->files.push_back(file);
    }
    // Starts only after the name hits are in, because the duplicate test below compares against
    // them.
    searchContent(*this, folder, text).listen(this, [hits, finish, done](const std::vector<FolderFile>* inText, std::exception_ptr) {
      if (inText) {
        for (const FolderFile& file : *inText) {
          // A file found both by name and by text is listed once and counts as a name hit; only
          // paths new at this point go into `contentOnly`.
          const bool known = std::any_of(hits->files.begin(), hits->files.end(),
                                         [&](const FolderFile& hit) { return hit.path == file.path; });
          if (known) continue;
          hits->files.push_back(file);
          hits->contentOnly.insert(file.path);
        }
      }
      done.complete(finish());
    });
  });
  return done;
}

// With a chosen course that is still in the store, files are added straight to it. Otherwise the
// upload sheet opens, with the chosen id if there is one.
void DocumentsScreen::addTapped() {
  const StudyTables& tables = StoreScope::read<StudyTables>(this);
  if (chosen_) {
    for (const Course& course : *tables.courses()) {
      if (course.id == *chosen_) return addToCourse(this, course);
    }
  }
  UploadSheet::show(this, chosen_);
}

void DocumentsScreen::fill() {
  // The old content is deleted later because a handler of a widget inside it may be what led here.
  // Until then it is hidden, so it does not take room beside the new content.
  if (content_) {
    content_->hide();
    content_->deleteLater();
  }
  content_ = new KitWidget(body_);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  bodyColumn_->addWidget(content_);
  if (searchActive()) {
    // Only fillCourses() decides whether the choice shows again, so it returns when the search is
    // cleared.
    courses_->setVisible(false);
    fillResults(column);
  } else {
    fillCourses(column);
  }
}

// Shows the courses that have a folder or at least one document, followed by the documents that
// belong to no known course.
void DocumentsScreen::fillCourses(QVBoxLayout* column) {
  const StudyTables& tables = StoreScope::read<StudyTables>(this);
  const auto& docs = *tables.documents();
  std::vector<Course> docCourses;
  for (const Course& course : *tables.courses()) {
    const bool hasDocs = std::any_of(docs.begin(), docs.end(), [&](const Doc& d) { return d.courseId == course.id; });
    if ((course.folderPath && !course.folderPath->isEmpty()) || hasDocs) docCourses.push_back(course);
  }
  // A chosen course that lost its folder and its last document would leave the page empty, so the
  // choice falls back to all courses. It also keeps the value set below among the options.
  if (chosen_ && std::none_of(docCourses.begin(), docCourses.end(), [&](const Course& c) { return c.id == *chosen_; })) {
    chosen_.reset();
  }
  std::vector<Choice::Option> options;
  for (const Course& course : docCourses) {
    options.push_back({course.id, course.shortName && !course.shortName->isEmpty() ? *course.shortName : course.name,
                       courseColor(course.color)});
  }
  courses_->setOptions(std::move(options));
  courses_->setValue(chosen_ ? std::optional<QVariant>(*chosen_) : std::nullopt);
  // With fewer than two courses there is nothing to choose between.
  courses_->setVisible(docCourses.size() >= 2);

  std::vector<Doc> general;
  for (const Doc& doc : docs) {
    // A document whose course id is not in the store counts as general too, so it does not vanish
    // from the page.
    const bool known = doc.courseId && std::any_of(tables.courses()->begin(), tables.courses()->end(),
                                                   [&](const Course& c) { return c.id == *doc.courseId; });
    if (!known) general.push_back(doc);
  }
  if (docCourses.empty() && general.empty()) {
    column->addWidget(card(QStringLiteral("Nog geen documenten")));
  }
  for (const Course& course : docCourses) {
    if (chosen_ && course.id != *chosen_) continue;
    // A single chosen course has the page to itself and gets a `collapsed` of 30 instead of 5.
    column->addWidget(new CourseFiles(course, course.name, chosen_ ? 30 : 5, true, content_));
  }
  if (!general.empty() && !chosen_) {
    std::vector<QWidget*> rows;
    for (const Doc& doc : general) rows.push_back(new DocRow(doc));
    auto* section = wideSection(QStringLiteral("Algemeen"), QString(), static_cast<int>(general.size()), nullptr,
                                separated(rows), content_);
    section->setObjectName(QStringLiteral("algemeen"));
    column->addWidget(section);
  }
  // Takes the spare height, so the cards stay together at the top.
  column->addStretch(1);
}

void DocumentsScreen::fillResults(QVBoxLayout* column) {
  // No value means that no search has finished yet; an empty list means that one finished without
  // hits.
  if (!results_) {
    if (searching_) {
      auto* space = new QWidget(content_);
      space->setFixedHeight(40);
      column->addWidget(space);
    }
    return;
  }
  if (results_->empty()) {
    column->addWidget(card(QStringLiteral("Niets gevonden")));
    return;
  }
  for (const Hits& hits : *results_) {
    std::vector<QWidget*> rows;
    // The limit applies to files only; stored documents are all listed. With 30 files, 25 rows are
    // made and the last line reads "en nog 5", while the section's count still includes all 30.
    const std::size_t shown = std::min<std::size_t>(hits.files.size(), kShownHits);
    for (std::size_t i = 0; i < shown; ++i) {
      const FolderFile& file = hits.files[i];
      auto* row = new FileRow(categoryIcon(categoryOf(file.folders, file.name)), file.name,
                              hitMeta(file, hits.contentOnly.contains(file.path)),
                              [path = file.path] { openFile(path); });
      row->setObjectName(QStringLiteral("treffer:") + file.path);
      rows.push_back(row);
    }
    for (const Doc& doc : hits.docs) rows.push_back(new DocRow(doc));
    std::vector<QWidget*> children = separated(rows);
    if (hits.files.size() > kShownHits) {
      auto* more = new KitLabel(QStringLiteral("en nog ") + QString::number(hits.files.size() - kShownHits),
                                [](const QWidget* w) { return ThemeX::ty(w).meta().withColor(ThemeX::c(w).textSoft); });
      more->setObjectName(QStringLiteral("en-nog"));
      // Added after separated(), so this line is not treated as one of the rows.
      children.push_back(more);
    }
    auto* section = wideSection(hits.course.name, hits.course.code.value_or(QString()),
                                static_cast<int>(hits.files.size() + hits.docs.size()), nullptr, children, content_);
    section->setObjectName(QStringLiteral("treffers:") + hits.course.id);
    column->addWidget(section);
  }
  column->addStretch(1);
}

// Hands over callbacks only; a screen is not created until the maker is called. They capture
// nothing, so they depend on no object's lifetime.
void installDocumentScreens() {
  setDefaultFileOpener([](const QUrl& address) { QDesktopServices::openUrl(address); });
  UploadSheet::setAddToCourse([](QWidget* context, const Course& course) { addToCourse(context, course); });
  setDocumentsMaker([](bool focusSearch, QWidget* parent) -> QWidget* { return new DocumentsScreen(focusSearch, parent); });
}

}  // namespace vamsu::app
