/*
 * Builds two sheets in which the user ticks apps and websites, and hands the choice back through
 * the route that shows the sheet. Both follow one path: the constructor lays everything out with
 * Save disabled and a spinner showing, starts an asynchronous load, and the load's callback
 * enables Save. From then on a tap edits the chosen_ set and ends in fill(), which brings labels
 * and visibility in line with it. The choice is not stored here, only popped on Save. The app
 * sheet also leaves a map of app names behind that outlives it.
 */
#include "app/ui/screens/lockscreen/AppPickers.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/data/lockmodel/Slot.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/kit/AppIcon.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/CheckRing.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/ProgressRing.h"
#include "app/ui/kit/PairRow.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/kit/Wrap.h"
#include "app/ui/paint/AppIcons.h"
#include "app/data/lockmodel/LockLabels.h"
#include "app/ui/sheets/SheetForm.h"
#include "app/ui/sheets/SheetFrame.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

QWidget* loadingBox(QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setFixedHeight(120);
  auto* layout = new QHBoxLayout(box);
  layout->addWidget(new ProgressRing(StoreScope::timersOr(parent), box), 0, Qt::AlignCenter);
  return box;
}

// An app's picture: its PNG, or a rounded square in the track colour.
class AppPicture : public KitWidget {
 public:
  AppPicture(const std::optional<QByteArray>& png, QWidget* parent) : KitWidget(parent) {
    // Missing bytes and bytes that are no valid PNG end the same way: image_ stays null and
    // paintEvent() draws the square instead.
    if (png) image_.loadFromData(*png, "PNG");
    setFixedSize(36, 36);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!image_.isNull()) {
      p.drawImage(QRectF(rect()), image_);
      return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(ThemeX::c(this).track);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
  }

 private:
  QImage image_;
};

// The preset groups' small pictures, drawn as outlines.
class GroupGlyph : public KitWidget {
 public:
  GroupGlyph(SiteGroupIcon icon, QWidget* parent) : KitWidget(parent), icon_(icon) { setFixedSize(18, 18); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(width() / 18.0, height() / 18.0);
    QPen pen(ThemeX::c(this).textSoft, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon_) {
      case SiteGroupIcon::people:
        p.drawEllipse(QPointF(6.5, 6), 2.6, 2.6);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock: 180
        // * 16 is the upper half of the oval, the shoulders. The second figure's arc stops at 150
        // degrees, 30 short of its left end, where the first figure stands.
        p.drawArc(QRectF(1.5, 10, 10, 9), 0, 180 * 16);
        p.drawEllipse(QPointF(12.5, 6.5), 2.2, 2.2);
        p.drawArc(QRectF(9.5, 10.5, 8, 8), 0, 150 * 16);
        break;
      case SiteGroupIcon::play: {
        p.drawRoundedRect(QRectF(1.5, 3, 15, 12), 3, 3);
        QPainterPath tri;
        tri.moveTo(7.3, 6.5);
        tri.lineTo(11.8, 9);
        tri.lineTo(7.3, 11.5);
        tri.closeSubpath();
        // The brush is set only now, after the frame, so the triangle is solid while the frame
        // stays an outline.
        p.setBrush(pen.color());
        p.drawPath(tri);
        break;
      }
      case SiteGroupIcon::bag:
        p.drawRoundedRect(QRectF(3, 6, 12, 10), 2, 2);
        p.drawArc(QRectF(6, 2, 6, 7), 0, 180 * 16);
        break;
      case SiteGroupIcon::newspaper:
        p.drawRoundedRect(QRectF(2, 3, 14, 12), 2, 2);
        p.drawLine(QPointF(5, 7), QPointF(13, 7));
        p.drawLine(QPointF(5, 10), QPointF(13, 10));
        p.drawLine(QPointF(5, 12.5), QPointF(10, 12.5));
        break;
      case SiteGroupIcon::controller:
        p.drawRoundedRect(QRectF(1.5, 5, 15, 9), 4.5, 4.5);
        p.drawLine(QPointF(5.5, 8), QPointF(5.5, 11));
        p.drawLine(QPointF(4, 9.5), QPointF(7, 9.5));
        p.drawPoint(QPointF(11.5, 8.5));
        p.drawPoint(QPointF(13, 10.5));
        break;
    }
  }

 private:
  SiteGroupIcon icon_;
};

// A website chip: filled with a padlock when chosen, outlined when not.
class SiteChip : public KitWidget {
 public:
  SiteChip(const QString& site, std::function<void()> onTap, QWidget* parent)
      : KitWidget(parent), site_(site), fill_(this, 140, 0, [this] { update(); }) {
    // MacSitesSheet::fill() reads the address back from this name by cutting off the five
    // characters of the prefix, so the two must change together.
    setObjectName(QStringLiteral("site ") + site);
    auto* press = new Pressable(new QWidget, std::move(onTap), this);
    press->setObjectName(QStringLiteral("chip-druk"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(press);
    KitAccess::mark(press, KitAccess::Role::CheckBox, site);
  }
  void setChosen(bool chosen, bool animate) {
    // While animating, a repeated state is skipped, so a fill() that goes over the chips leaves
    // the unchanged ones alone. Without animation the call goes through even for the same state
    // and puts fill_ at its end at once.
    if (chosen == chosen_ && animate) return;
    chosen_ = chosen;
    animate ? fill_.animateTo(chosen ? 1 : 0) : fill_.jumpTo(chosen ? 1 : 0);
    if (auto* press = findChild<Pressable*>()) KitAccess::setChecked(press, chosen);
    updateGeometry();
    update();
  }
  bool chosen() const { return chosen_; }
  // As wide as what it shows: the padlock's room only while chosen.
  QSize sizeHint() const override {
    // A text 80 wide asks for 108 when not chosen, and paintEvent() then has 108 - 14 - 12 = 82
    // for it. Chosen, a text of that width asks for 125 and starts at 31, which again leaves 82.
    // The height comes from the chosen style in both states, so ticking a chip does not change its
    // height.
    const double text = KitText::naturalWidth(site_, style(chosen_));
    return QSize(int(std::ceil(text)) + 28 + (chosen_ ? 17 : 0), int(std::ceil(style(true).lineHeight())) + 14);
  }
  // Narrower than its text where the row is: the address is then set
  // smaller to fit.
  QSize minimumSizeHint() const override {
    const QSize hint = sizeHint();
    return {std::min(hint.width(), 96), hint.height()};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = ThemeX::c(this);
    const double t = fill_.value();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(c.line, 1));
    p.setBrush(c.surface);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    // The filled shape fades in over the outlined one by its alpha. Text and padlock follow
    // chosen_ and switch at once, so only the ground is animated.
    if (t > 0) {
      QColor fill = c.text;
      fill.setAlphaF(t);
      p.setPen(Qt::NoPen);
      p.setBrush(fill);
      p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
    double x = 14;
    if (chosen_) {
      p.save();
      p.translate(x, (height() - 13) / 2.0);
      IconPainter{AppIcons::lock, c.background}.paint(p, 13);
      p.restore();
      x += 17;
    }
    const TextStyle st = KitText::fitLine(style(chosen_), site_, width() - x - 12);
    const KitText::Block block = KitText::layout(site_, st, width() - x - 12, 1);
    KitText::draw(p, QPointF(x, (height() - block.height) / 2), width() - x - 12, block, st, Qt::AlignLeft,
                  chosen_ ? c.background : c.text);
  }

 private:
  TextStyle style(bool chosen) const { return ThemeX::ty(this).body().withWeight(chosen ? 600 : 400); }
  QString site_;
  bool chosen_ = false;
  KitAnimation fill_;
};

// A small text button in the button colour.
Pressable* linkButton(const QString& text, std::function<void()> onTap, QWidget* parent) {
  // The label must stay the Pressable's direct child: MacSitesSheet::fill() reaches it through
  // child() to change its text.
  auto* label = new KitLabel(text, [](const QWidget* w) { return ThemeX::ty(w).body().withWeight(600).withColor(ThemeX::c(w).button); },
                             1, nullptr);
  auto* press = new Pressable(label, std::move(onTap), parent);
  KitAccess::mark(press, KitAccess::Role::Button, text);
  return press;
}

QString nextWord() { return tr4("Volgende", "Next", "Suivant", "Weiter"); }
QString saveWord() { return tr4("Bewaar", "Save", "Enregistrer", "Speichern"); }

}  // namespace

// ------------------------------------------------------------ SlotAppsSheet

std::map<QString, QString>& SlotAppsSheet::names() {
  // One map for the whole process, made at the first call. loaded() clears and refills it in
  // place, so a reference taken earlier shows the newer names, while an iterator into it does not
  // survive a reload.
  static std::map<QString, QString> all;
  return all;
}

SlotAppsSheet::SlotAppsSheet(bool sitesFollow, QWidget* parent) : KitWidget(parent), sitesFollow_(sitesFollow) {
  setObjectName(QStringLiteral("mac-apps"));
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  spinner_ = loadingBox(body);
  column->addWidget(spinner_);
  search_ = static_cast<QLineEdit*>(sheetText(tr4("Zoek", "Search", "Rechercher", "Suchen"), QString(), {}, body));
  search_->setObjectName(QStringLiteral("zoek"));
  connect(search_, &QLineEdit::textChanged, this, [this] { fill(); });
  column->addWidget(search_);
  auto* list = new QWidget(body);
  rows_ = new QVBoxLayout(list);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
  column->addWidget(list);
  SheetFrame::Settings settings{tr4("Apps kiezen", "Choose apps", "Choisir les applis", "Apps wählen"), {body}};
  // The answer is the set itself, so the receiver has to read a std::set of QString here, but a
  // QStringList from MacSitesSheet.
  settings.onSave = [this] {
    if (Route* route = Route::of(this)) route->pop(chosen_);
    return done();
  };
  // Until loaded() has run chosen_ is empty, and saving would answer that in place of the stored
  // choice.
  settings.saveDisabled = true;
  settings.saveLabel = sitesFollow_ ? nextWord() : saveWord();
  frame_ = new SheetFrame(settings, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame_);
  // fill() needs spinner_, search_ and frame_, so it comes after all three. With apps_ still unset
  // it shows the spinner and hides the search field.
  fill();

  // The choice and the list come one after the other; both only while the
  // sheet is there. The phone build reads both over its own channel.
  if (!ZuveziState::onMac()) {
    // Without a stand the sheet starts with nothing chosen. The chosen set is copied into the
    // inner callback, because the outer argument is only a reference and the app list arrives
    // later.
    Slot::stand().then(this, [this](const std::optional<SlotStand>& stand) {
      Slot::apps().then(this, [this, chosen = stand ? stand->chosen : std::set<QString>()](
                                  const std::vector<SlotApp>& apps) {
        loaded(chosen, apps);
        return Done{};
      });
      return Done{};
    });
    return;
  }
  Zuvezi::macChoice().then(this, [this](const MacChoice& choice) {
    Zuvezi::macApps().then(this, [this, chosen = choice.apps](const std::vector<SlotApp>& apps) {
      loaded(chosen, apps);
      return Done{};
    });
    return Done{};
  });
}

// Runs once per sheet, from whichever load the constructor started; rows are appended without
// clearing earlier ones. A chosen id with no app in the list gets no row, yet stays in chosen_ and
// so in the count and the answer.
void SlotAppsSheet::loaded(std::set<QString> chosen, std::vector<SlotApp> apps) {
  auto& all = names();
  all.clear();
  for (const SlotApp& app : apps) all[app.id] = app.name;
  chosen_ = std::move(chosen);
  // Chosen apps move to the top and both halves keep their order: A, B, C, D with B and D chosen
  // becomes B, D, A, C. This happens only at loading, so a row does not jump when it is ticked
  // later.
  std::stable_partition(apps.begin(), apps.end(), [this](const SlotApp& app) { return chosen_.count(app.id) > 0; });
  for (const SlotApp& app : apps) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(12);
    // At least a row's height, and the height of its name where the text
    // scale needs more: a minimum set on the row itself would squeeze the
    // name below its line.
    line->addStrut(int(ThemeX::m(this).of(52, 48)) - 12);
    line->addWidget(new AppPicture(app.icon, row));
    line->addWidget(new KitLabel(app.name, [](const QWidget* w) { return ThemeX::ty(w).body(); }, 1, row), 1);
    const QString id = app.id;
    auto* ring = new CheckRing(chosen_.count(id) > 0, [this, id] { toggle(id); }, app.name, row);
    line->addWidget(ring);
    auto* press = new Pressable(row, [this, id] { toggle(id); }, nullptr);
    press->setObjectName(QStringLiteral("app ") + id);
    KitAccess::mark(press, KitAccess::Role::CheckBox, app.name);
    KitAccess::setChecked(press, chosen_.count(id) > 0);
    rows_->addWidget(press);
    rowOf_[id] = press;
    ringOf_[id] = ring;
  }
  // The rows come first: once apps_ is set, fill() looks up a row for each of its apps, and
  // operator[] would give a null pointer for one not made yet.
  apps_ = std::move(apps);
  frame_->setSaveDisabled(false);
  fill();
}

void SlotAppsSheet::toggle(const QString& id) {
  if (!chosen_.erase(id)) chosen_.insert(id);
  const bool on = chosen_.count(id) > 0;
  ringOf_[id]->setChecked(on);
  KitAccess::setChecked(rowOf_[id], on);
  fill();
}

void SlotAppsSheet::fill() {
  spinner_->setVisible(!apps_);
  search_->setVisible(bool(apps_));
  // The count covers the whole choice, including apps the search hides. With none chosen the bare
  // word stands, as it does before loading.
  const int n = int(chosen_.size());
  QString label;
  if (sitesFollow_) {
    label = n > 0 ? nextWord() + QStringLiteral(" · ") + appsCount(n) : nextWord();
  } else if (n == 0) {
    label = saveWord();
  } else {
    label = n == 1 || (currentLang() == Lang::Fr && n <= 1)
                ? tr4("Bewaar · 1 app", "Save · 1 app", "Valider · %1 appli", "Speichern · 1 App").arg(n)
                : tr4("Bewaar · %1 apps", "Save · %1 apps", "Valider · %1 applis", "Speichern · %1 Apps").arg(n);
  }
  frame_->setSaveLabel(label);
  if (!apps_) return;
  // " Cal " becomes "cal" and matches Calendar; an empty or blank field shows every row. Hiding a
  // row leaves its tick as it is.
  const QString filter = search_->text().trimmed().toLower();
  for (const SlotApp& app : *apps_) {
    rowOf_[app.id]->setVisible(filter.isEmpty() || app.name.toLower().contains(filter));
  }
}

// ------------------------------------------------------------ MacSitesSheet

std::optional<QString> MacSitesSheet::domain(const QString& text) { return siteDomain(text); }

// The chips of the preset groups are built here, before the choice is known, since they come from
// siteGroups() alone. Chips for own domains depend on the choice and are made in fill().
MacSitesSheet::MacSitesSheet(QWidget* parent) : KitWidget(parent) {
  setObjectName(QStringLiteral("mac-sites"));
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  spinner_ = loadingBox(body);
  column->addWidget(spinner_);
  content_ = new QWidget(body);
  column->addWidget(content_);
  auto* inner = new QVBoxLayout(content_);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(10);
  inner->addWidget(new KitLabel(tr4("Eigen websites", "Your own websites", "Vos propres sites", "Eigene Websites"),
                                [](const QWidget* w) { return ThemeX::ty(w).rowTitle(); }, 1, content_));
  auto* own = new QWidget(content_);
  ownBox_ = new QVBoxLayout(own);
  ownBox_->setContentsMargins(0, 0, 0, 0);
  inner->addWidget(own);
  TextOptions options;
  options.onSubmit = [this] { add(); };
  options.type = KeyboardKind::Url;
  field_ = static_cast<QLineEdit*>(sheetText(tr4("Plak een link of typ een website", "Paste a link or type a website",
                                                 "Collez un lien ou tapez un site", "Link einfügen oder Website eingeben"),
                                             QString(), options, content_));
  field_->setObjectName(QStringLiteral("eigen-site"));
  auto* addButton = new PrimaryButton(tr4("Voeg toe", "Add", "Ajouter", "Hinzufügen"), [this] { add(); },
                                      PrimaryButton::Options{false, false, false}, content_);
  addButton->setObjectName(QStringLiteral("eigen-site-toevoegen"));
  // The button beside the field while both fit, else under it.
  inner->addWidget(new PairRow(field_, addButton, 8, 8, 0, content_));
  errorLine_ = new KitLabel(QString(), [](const QWidget* w) { return ThemeX::ty(w).meta().withColor(ThemeX::c(w).bad); },
                            0, content_);
  errorLine_->setObjectName(QStringLiteral("eigen-site-fout"));
  inner->addWidget(errorLine_);

  const std::vector<SiteGroup> groups = siteGroups();
  for (int g = 0; g < int(groups.size()); ++g) {
    const SiteGroup& group = groups[g];
    auto* named = new QWidget(content_);
    auto* headRow = new QHBoxLayout(named);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->setSpacing(8);
    headRow->addWidget(new GroupGlyph(group.icon, named));
    headRow->addWidget(new KitLabel(group.title,
                                    [](const QWidget* w) {
                                      const bool wide = ThemeX::wide(w);
                                      TextStyle st = ThemeX::ty(w).body().withWeight(600);
                                      st.size = wide ? 15 : 17;
                                      st.height = wide ? 20.0 / 15 : 22.0 / 17;
                                      return st;
                                    },
                                    1, named),
                       1);
    // Only the index is kept: toggleGroup() and fill() call siteGroups() again, so its order has
    // to stay the same while the sheet is open. The button starts without text; fill() gives it
    // its word once the choice is in.
    auto* button = linkButton(QString(), [this, g] { toggleGroup(g); }, content_);
    button->setObjectName(QStringLiteral("groep %1").arg(g));
    groupButtons_.push_back(button);
    // "Alles" beside the group's name while both fit, else under it.
    inner->addSpacing(8);
    inner->addWidget(new PairRow(named, button, 8, 4, 0, content_));
    std::vector<QWidget*> chips;
    for (const QString& site : group.sites) {
      auto* chip = new SiteChip(site, [this, site] { toggle(site); }, nullptr);
      // fill() tells own domains from preset ones by this map. It holds one chip per address, so
      // the groups are expected not to share a site.
      chipOf_[site] = chip;
      chips.push_back(chip);
    }
    inner->addWidget(new Wrap(chips, 8, 8, false, content_));
  }

  SheetFrame::Settings settings{tr4("Websites kiezen", "Choose websites", "Choisir les sites", "Websites wählen"),
                                {body}};
  settings.onSave = [this] {
    if (Route* route = Route::of(this)) route->pop(chosenSorted());
    return done();
  };
  settings.saveDisabled = true;
  settings.saveLabel = saveWord();
  frame_ = new SheetFrame(settings, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame_);
  fill();

  Zuvezi::macChoice().then(this, [this](const MacChoice& choice) {
    // Even an empty choice sets chosen_, and that ends the loading state: add(), toggle() and
    // toggleGroup() do nothing while it is unset.
    chosen_ = std::set<QString>(choice.sites.begin(), choice.sites.end());
    frame_->setSaveDisabled(false);
    fill();
    return Done{};
  });
}

QStringList MacSitesSheet::chosenSorted() const {
  QStringList all;
  if (chosen_) {
    for (const QString& site : *chosen_) all << site;
  }
  std::sort(all.begin(), all.end());
  return all;
}

void MacSitesSheet::add() {
  if (!chosen_) return;
  const auto site = domain(field_->text());
  // A text that is no domain stays in the field so it can be corrected, and the error shows until
  // an add succeeds. A domain already chosen changes nothing but still clears the field; one that
  // belongs to a group fills that group's chip instead of getting an own one.
  if (!site) {
    error_ = tr4("Dat is geen website", "That’s not a website", "Ce n’est pas un site web", "Das ist keine Website");
  } else {
    chosen_->insert(*site);
    error_.reset();
    field_->clear();
  }
  fill();
}

void MacSitesSheet::toggle(const QString& site) {
  if (!chosen_) return;
  if (!chosen_->erase(site)) chosen_->insert(site);
  fill();
}

void MacSitesSheet::toggleGroup(int index) {
  if (!chosen_) return;
  const QStringList sites = siteGroups()[index].sites;
  // Decided before the loop, which changes the set this looks at. With 2 of 3 sites chosen the tap
  // adds the third; with all 3 chosen it removes all 3.
  const bool all = std::all_of(sites.begin(), sites.end(), [this](const QString& s) { return chosen_->count(s) > 0; });
  for (const QString& site : sites) all ? void(chosen_->erase(site)) : void(chosen_->insert(site));
  fill();
}

void MacSitesSheet::fill() {
  spinner_->setVisible(!chosen_);
  content_->setVisible(bool(chosen_));
  const int n = chosen_ ? int(chosen_->size()) : 0;
  frame_->setSaveLabel(n > 0 ? saveWord() + QStringLiteral(" · ") + sitesCount(n) : saveWord());
  errorLine_->setText(error_.value_or(QString()));
  errorLine_->setVisible(bool(error_));
  if (!chosen_) return;
  // Own domains: those of no group, in order.
  QStringList own;
  for (const QString& site : *chosen_) {
    if (!chipOf_.count(site)) own << site;
  }
  std::sort(own.begin(), own.end());
  // The chips are rebuilt only when the list of own domains differs, so a tap on a group leaves
  // them in place. Both lists are sorted, so a plain comparison is enough.
  if (ownChips_) {
    QStringList shown;
    for (QWidget* chip : ownChips_->items()) shown << chip->objectName().mid(5);
    if (shown != own) {
      delete ownChips_;
      ownChips_ = nullptr;
    }
  }
  if (!ownChips_ && !own.isEmpty()) {
    std::vector<QWidget*> chips;
    for (const QString& site : own) {
      auto* chip = new SiteChip(site, [this, site] { toggle(site); }, nullptr);
      // An own domain is listed only while chosen, so its chip starts filled, without animation,
      // and goes when it is unticked.
      chip->setChosen(true, false);
      chips.push_back(chip);
    }
    ownChips_ = new Wrap(chips, 8, 8, false, ownBox_->parentWidget());
    ownBox_->addWidget(ownChips_);
  }
  // Chips animate only while the sheet is on screen; before it is shown they jump to their state.
  for (auto& [site, chip] : chipOf_) static_cast<SiteChip*>(chip)->setChosen(chosen_->count(site) > 0, isVisible());
  const std::vector<SiteGroup> groups = siteGroups();
  for (int g = 0; g < int(groups.size()); ++g) {
    const QStringList& sites = groups[g].sites;
    // The same test as in toggleGroup(), so the word names what the next tap does: None when it
    // would clear the group.
    const bool all = std::all_of(sites.begin(), sites.end(), [this](const QString& s) { return chosen_->count(s) > 0; });
    auto* label = static_cast<KitLabel*>(static_cast<Pressable*>(groupButtons_[g])->child());
    label->setText(all ? tr4("Geen", "None", "Aucun", "Keine") : tr4("Alles", "All", "Tout", "Alle"));
  }
}

}  // namespace vamsu::app
