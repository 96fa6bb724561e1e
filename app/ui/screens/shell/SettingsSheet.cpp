/*
 * Shows the app's nine settings, either as a page of cards or as a sheet of rows, and opens what
 * each of them leads to. A row is known by its number from 1 to 9, and title, drawing, value and
 * tap are all looked up by it. `build` makes the rows and ends in `fill`, which sets their values
 * and visibility and runs again when the settings, the tables' error, the focus, the lock or the
 * theme changes. When the parental lock starts or stops holding, `fill` hands back to `build`,
 * which swaps the entire content. Features elsewhere plug in through the settings links, and the
 * appearance sheet and the privacy dialog are opened from here too.
 */
#include "app/ui/screens/shell/SettingsSheet.h"

#include "app/data/store/focus/FocusLengths.h"
#include "app/data/store/lockbridge/LockBridge.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

#include "app/core/AppDevice.h"
#include "app/data/device/ThemeSetting.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/fields/Choice.h"
#include "app/ui/kit/BrandLogo.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/PageFrame.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/kit/Rows.h"
#include "app/ui/kit/Switch.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/screens/shell/CloudSync.h"
#include "app/ui/screens/shell/ShellDialog.h"
#include "app/ui/sheets/SheetFrame.h"
#include "app/ui/support/SupportLine.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app::shell {
namespace {

// One set for the whole process, filled through `setSettingsLinks`. Each function in it may be
// empty, so every use tests it first; a tap without its link does nothing.
SettingsLinks& links() {
  static SettingsLinks all;
  return all;
}

QString settingsTitle() { return tr4("Instellingen", "Settings", "Réglages", "Einstellungen"); }
QString onText() { return tr4("Aan", "On", "Activé", "Ein"); }
QString offText() { return tr4("Uit", "Off", "Désactivé", "Aus"); }

QString siteDomain() { return QUrl(siteRoot()).host(); }

bool codeSet() { return links().parentCodeSet && links().parentCodeSet(); }

// Holds when a code is set and the parent has not unlocked. Without a `parentUnlocked` link a set
// code always holds.
bool parentHolds() { return codeSet() && !(links().parentUnlocked && links().parentUnlocked()); }

QString appearanceLabel(ThemeChoice choice) {
  switch (choice) {
    case ThemeChoice::Light: return tr4("Licht", "Light", "Clair", "Hell");
    case ThemeChoice::Dark: return tr4("Donker", "Dark", "Sombre", "Dunkel");
    // Leaves the switch for the text below, which also catches a value outside the three. With no
    // default, a compiler can warn when a choice is added.
    case ThemeChoice::Auto: break;
  }
  return tr4("Automatisch", "Automatic", "Automatique", "Automatisch");
}

// The numbers are shared with `drawRowGlyph`, the tap in `makeRow` and the cases in `fill`. Moving
// or adding a row means changing all four, and the loops that count to 9.
QString rowTitle(int number) {
  switch (number) {
    case 1: return tr4("Tikken", "Touch in & out", "Badger", "Antippen");
    case 2: return tr4("Apps en websites op slot", "Locked apps and websites", "Applis et sites verrouillés",
                       "Gesperrte Apps und Websites");
    case 3: return tr4("Routines", "Routines", "Routines", "Routinen");
    case 4: return tr4("Weergave", "Appearance", "Apparence", "Darstellung");
    case 5: return cloudSyncTitle();
    case 6: return tr4("Tikpunten kopen", "Buy touchpoints", "Acheter des balises", "Tipp-Punkte kaufen");
    case 7: return tr4("Oudermodus", "Parental mode", "Mode parental", "Elternmodus");
    case 8: return tr4("Hulp", "Help", "Aide", "Hilfe");
    default: return tr4("Privacy en voorwaarden", "Privacy and terms", "Confidentialité et conditions",
                        "Datenschutz und Bedingungen");
  }
}

// The row icons, our own line drawings on a 20 grid: a timer, a grid, a
// clock, a half-filled circle, a cloud, radio waves, a half-filled
// shield, a question mark in a circle and a raised hand.
void drawRowGlyph(QPainter& p, int number, const QColor& ink, QPointF centre, double size) {
  // The painter is moved, scaled and given another pen, all of which has to be undone for the
  // caller's next drawing.
  p.save();
  // Puts the grid's origin at the top left of the icon, so that grid point (10, 10) lands on
  // `centre`. The pen scales along: at size 19 the factor is 0.95 and the 1.6 line becomes 1.52
  // wide.
  p.translate(centre.x() - size / 2, centre.y() - size / 2);
  p.scale(size / 20, size / 20);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (number) {
    case 1:
      p.drawEllipse(QPointF(10, 11.5), 7, 7);
      p.drawLine(QPointF(10, 11.5), QPointF(10, 7.5));
      p.drawLine(QPointF(8, 2.5), QPointF(12, 2.5));
      break;
    case 2:
      // Column from i % 2 and row from i / 2, each 8 apart: square 3 starts at (11, 11).
      for (int i = 0; i < 4; ++i) p.drawRoundedRect(QRectF(3 + (i % 2) * 8, 3 + (i / 2) * 8, 6, 6), 1.5, 1.5);
      break;
    case 3:
      p.drawEllipse(QPointF(10, 10), 7.5, 7.5);
      p.drawPolyline(QPolygonF({QPointF(10, 5.5), QPointF(10, 10), QPointF(13, 12)}));
      break;
    case 4: {
      p.drawEllipse(QPointF(10, 10), 7.5, 7.5);
      QPainterPath half;
      half.moveTo(10, 2.5);
      // Qt counts angles anticlockwise from three o'clock, so 90 with a sweep of 180 runs from the
      // top over the left to the bottom: the left half is filled.
      half.arcTo(QRectF(2.5, 2.5, 15, 15), 90, 180);
      half.closeSubpath();
      p.fillPath(half, ink);
      break;
    }
    case 5: {
      QPainterPath cloud;
      cloud.moveTo(5.5, 15);
      // Three arcs drawn clockwise: the left bulge from the bottom up, the top, and the right
      // bulge down again to y = 15. arcTo joins each to the last with a straight line, and closing
      // the path draws the flat underside.
      cloud.arcTo(QRectF(2, 8.5, 7, 6.5), 270, -180);
      cloud.arcTo(QRectF(5.5, 4, 9, 9), 160, -150);
      cloud.arcTo(QRectF(12, 8, 6.5, 7), 90, -180);
      cloud.closeSubpath();
      p.drawPath(cloud);
      break;
    }
    case 6:
      p.drawEllipse(QPointF(10, 10), 1.2, 1.2);
      // drawArc takes sixteenths of a degree. These quarters run from 45 to 135 and from 225 to
      // 315 degrees, so the waves lie above and below the dot.
      p.drawArc(QRectF(6, 6, 8, 8), 45 * 16, 90 * 16);
      p.drawArc(QRectF(6, 6, 8, 8), 225 * 16, 90 * 16);
      p.drawArc(QRectF(2.5, 2.5, 15, 15), 45 * 16, 90 * 16);
      p.drawArc(QRectF(2.5, 2.5, 15, 15), 225 * 16, 90 * 16);
      break;
    case 7: {
      QPainterPath shield;
      shield.moveTo(10, 2.5);
      shield.lineTo(16.5, 5);
      shield.cubicTo(16.5, 11, 14, 15.5, 10, 17.5);
      shield.cubicTo(6, 15.5, 3.5, 11, 3.5, 5);
      shield.closeSubpath();
      p.drawPath(shield);
      // Follows the outline's left side with the control points in reverse order, so that the
      // filled half ends exactly on the drawn line.
      QPainterPath left;
      left.moveTo(10, 2.5);
      left.lineTo(3.5, 5);
      left.cubicTo(3.5, 11, 6, 15.5, 10, 17.5);
      left.closeSubpath();
      p.fillPath(left, ink);
      break;
    }
    case 8:
      p.drawEllipse(QPointF(10, 10), 7.5, 7.5);
      // Starts at the bottom, (10, 10.5), and goes over the right and the top to the left. The
      // stem below begins at that same point.
      p.drawArc(QRectF(7.5, 5.5, 5, 5), -90 * 16, 270 * 16);
      p.drawLine(QPointF(10, 10.5), QPointF(10, 11.5));
      // The round cap turns a single point into a dot as wide as the pen.
      p.drawPoint(QPointF(10, 14.2));
      break;
    default:
      p.drawLine(QPointF(6.5, 11), QPointF(6.5, 6));
      p.drawLine(QPointF(9, 10), QPointF(9, 3.5));
      p.drawLine(QPointF(11.5, 10), QPointF(11.5, 4));
      p.drawLine(QPointF(14, 10.5), QPointF(14, 6));
      // The lower half of the ellipse, the palm under the four fingers.
      p.drawArc(QRectF(5, 7, 10, 11), 180 * 16, 180 * 16);
      break;
  }
  p.restore();
}

// A settings row as a card: the icon on a disc, the title and value, and a
// chevron when it opens something.
class SettingCard : public KitWidget {
 public:
  SettingCard(int number, QWidget* parent) : KitWidget(parent), number_(number) {
    setMinimumHeight(64);
  }
  // Takes over the texts and colour of a row and asks for a new layout only if something differs.
  // Colours are functions and cannot be compared, so the colours they give under the current theme
  // are; two empty ones count as equal.
  void set(const QString& title, const QString& value, KitColor valueColor, bool tappable) {
    // The store's every change fills the list again; an unchanged card
    // keeps its layout.
    const bool same = title == title_ && value == value_ && tappable == tappable_ &&
                      bool(valueColor) == bool(valueColor_) &&
                      (!valueColor || valueColor(ThemeX::c(this)) == valueColor_(ThemeX::c(this)));
    if (same) return;
    title_ = title;
    value_ = value;
    valueColor_ = std::move(valueColor);
    tappable_ = tappable;
    // A negative height marks the stored answer as stale, even when width and text scale are the
    // same as before.
    height_ = -1;
    updateGeometry();
    update();
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override {
    // Asked on every layout pass, also when a page is shown again: the
    // answer holds until the texts, the width or the text scale change.
    const double scale = ThemeX::textScale(this);
    if (w == heightWidth_ && scale == heightScale_ && height_ >= 0) return height_;
    // What is left for text after the padding, the disc, the gap, the right edge and the chevron:
    // 246 of a width of 360. It has to agree with the sums in `paintEvent`, or texts would wrap
    // differently from what was measured. A card without a chevron paints wider than this, so the
    // height still suffices.
    const double text = w - 16 - 40 - 14 - 16 - 28;
    double h = KitText::layout(title_, titleStyle(text), text, kLines).height;
    if (!value_.isEmpty()) h += 2 + KitText::layout(value_, valueStyle(text), text, kLines).height;
    heightWidth_ = w;
    heightScale_ = scale;
    // 28 is the room above and below together. A title of 22 with a value of 18 makes 22 + 2 + 18
    // + 28 = 70; the title alone would make 50 and is raised to 64.
    height_ = std::max(64, int(std::ceil(h + 28)));
    return height_;
  }
  QSize sizeHint() const override { return {360, heightForWidth(360)}; }

 private:
  // Title and value take two lines each at most: a text that needs more
  // (a large text scale) is set smaller within them, never cut.
  TextStyle titleStyle(double width) const {
    // Measuring and painting both get their style here, so a text made smaller to fit is also
    // measured at that smaller size.
    return KitText::fitLines(ThemeX::ty(this).rowTitle(), title_, width, kLines);
  }
  TextStyle valueStyle(double width) const { return KitText::fitLines(ThemeX::ty(this).meta(), value_, width, kLines); }
  static constexpr int kLines = 2;

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppColors& c = ThemeX::c(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c.surface);
    p.drawRoundedRect(QRectF(rect()), 16, 16);
    const QPointF disc(16 + 20, height() / 2.0);
    p.setBrush(c.track);
    p.drawEllipse(disc, 20, 20);
    drawRowGlyph(p, number_, c.text, disc, 19);
    const double left = 16 + 40 + 14;
    // The same deductions as in `heightForWidth`, with the chevron's 28 only when there is one.
    const double text = width() - left - 16 - (tappable_ ? 28 : 0);
    const TextStyle titleStyle = this->titleStyle(text);
    const auto title = KitText::layout(title_, titleStyle, text, kLines);
    const TextStyle valueStyle = this->valueStyle(text);
    const auto value = KitText::layout(value_, valueStyle, text, kLines);
    const double total = title.height + (value_.isEmpty() ? 0 : 2 + value.height);
    // Title and value are centred as one block: 42 of text in a card of 70 starts at 14.
    double y = (height() - total) / 2;
    KitText::draw(p, QPointF(left, y), text, title, titleStyle, Qt::AlignLeft, c.text);
    if (!value_.isEmpty()) {
      KitText::draw(p, QPointF(left, y + title.height + 2), text, value, valueStyle, Qt::AlignLeft,
                    valueColor_ ? valueColor_(c) : c.textSecondary);
    }
    if (tappable_) {
      p.save();
      p.translate(width() - 16 - 13, height() / 2.0 - 6.5);
      IconPainter{AppIcons::chevron, c.textSoft}.paint(p, 13);
      p.restore();
    }
  }

 private:
  // Mutable because `heightForWidth` is const and remembers its last answer here, together with
  // the width and text scale it was given for.
  mutable int heightWidth_ = -1;
  mutable double heightScale_ = 0;
  mutable int height_ = -1;
  int number_;
  QString title_, value_;
  KitColor valueColor_;
  bool tappable_ = false;
};

}  // namespace

void setSettingsLinks(SettingsLinks all) { links() = std::move(all); }
const SettingsLinks& settingsLinks() { return links(); }

// Takes the place of the system's browser while it is set; empty, links go to QDesktopServices.
std::function<void(const QUrl&)>& linkOpener() {
  static std::function<void(const QUrl&)> opener;
  return opener;
}

void setLinkOpener(std::function<void(const QUrl&)> opener) { linkOpener() = std::move(opener); }

void openSite(const QString& path) {
  // The locale is read at each call, so a link follows the language in use at that moment.
  const QUrl url(siteUrl(path, currentLocalizations().localeName()));
  if (linkOpener()) linkOpener()(url);
  else QDesktopServices::openUrl(url);
}

void openPrivacy(QWidget* context) {
  DialogSpec spec;
  spec.name = QStringLiteral("privacy");
  spec.title = rowTitle(9);
  // Each button carries the path of its page as its answer, so the handler below needs no cases.
  spec.buttons = {
      {tr4("Privacyverklaring", "Privacy statement", "Politique de confidentialité", "Datenschutzerklärung"),
       QStringLiteral("privacy-verklaring"), &AppColors::button, std::any(QStringLiteral("privacy/"))},
      {tr4("Voorwaarden", "Terms", "Conditions", "Bedingungen"), QStringLiteral("privacy-voorwaarden"),
       &AppColors::button, std::any(QStringLiteral("voorwaarden/"))},
  };
  showDialog(context, spec).then([](const std::any& answer) {
    // Null when the dialog closes without one of the two buttons, and then nothing is opened.
    if (const auto* path = std::any_cast<QString>(&answer)) openSite(*path);
    return Done{};
  });
}

SettingsSheet::SettingsSheet(Form form, QWidget* parent) : KitWidget(parent), form_(form) {
  setObjectName(form == Form::Embedded ? QStringLiteral("instellingen") : QStringLiteral("instellingen-blad"));
  // The layout has to exist before `build`, which adds its content to it.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  build();
  // Followed only after `build`, because `fill` needs the rows and `locked_`.
  StoreScope::follow(this, {&StoreSettings::settingsChanged, &StudyTables::errorChanged}, [this] { fill(); });
  StoreScope::follow(this, {&FocusControl::focusChanged}, [this] { fill(); });
  // Parent mode set or removed (told with the lock's changes).
  StoreScope::follow(this, {&LockBridge::lockChanged}, [this] { fill(); });
  connect(&ThemeSetting::current(), &ThemeSetting::changed, this, [this] { fill(); });
}

// Counts from 1. Gives null outside the range, and for every number while the parental lock holds,
// since there are no rows then.
QWidget* SettingsSheet::row(int number) const {
  return number >= 1 && number <= static_cast<int>(rows_.size()) ? rows_[static_cast<std::size_t>(number - 1)]
                                                                   : nullptr;
}

void SettingsSheet::build() {
  // The parent lock replaces the whole list while it holds.
  locked_ = parentHolds();
  if (content_) {
    // A rebuild can start from a signal that something inside the old content set off, so it is
    // deleted later, once control is back in the event loop. Until then it is hidden, or both
    // contents would show.
    content_->hide();
    content_->deleteLater();
  }
  // These point to and belong with the old rows. Both are filled again in the order 1 to 9, so
  // that index n - 1 fits row n.
  rows_.clear();
  rowTaps_.clear();
  std::vector<QWidget*> children;
  // A passing parent for the new widgets until the page or the frame takes them over. Whatever is
  // still its child at the end is deleted along with it.
  QWidget* holder = new QWidget;
  if (locked_) {
    if (links().parentLocked) children.push_back(links().parentLocked(holder));
  } else {
    for (int n = 1; n <= 9; ++n) rows_.push_back(makeRow(n, holder));
  }
  if (form_ == Form::Embedded) {
    auto* page = new PageFrame(PageFrame::Header{settingsTitle()}, this);
    if (locked_) {
      for (QWidget* child : children) page->addChild(child);
    } else {
      auto* list = new QWidget;
      auto* column = new QVBoxLayout(list);
      column->setContentsMargins(0, 0, 0, 0);
      column->setSpacing(10);
      for (QWidget* row : rows_) column->addWidget(row);
      column->addSpacing(24);
      column->addWidget(new BrandLogo(60, list), 0, Qt::AlignHCenter);
      column->addWidget(new SupportLine(list));
      page->addChild(list);
    }
    content_ = page;
  } else {
    if (!locked_) {
      children.push_back(new KitRows(rows_, 0.0));
      auto* foot = new QWidget;
      auto* column = new QVBoxLayout(foot);
      column->setContentsMargins(0, 16, 0, 0);
      column->addWidget(new BrandLogo(60, foot), 0, Qt::AlignHCenter);
      column->addWidget(new SupportLine(foot));
      children.push_back(foot);
    }
    content_ = new SheetFrame(SheetFrame::Settings{settingsTitle(), children}, this);
  }
  // Only now, after `content_` has been put together: a row not yet moved to another parent would
  // be destroyed here and leave a dangling pointer in `rows_`.
  delete holder;
  layout()->addWidget(content_);
  // `locked_` was set above from the same question that `fill` asks first, so this goes on to the
  // values and does not come back here.
  fill();
}

// Makes a row without values. On the page that is a pressable card, which stays; in the sheet it
// is an empty box whose contents `fill` replaces whenever the texts change.
QWidget* SettingsSheet::makeRow(int number, QWidget* parent) {
  const auto tap = [this, number] {
    // A sheet acts only while it is on top.
    if (form_ == Form::Sheet) {
      const Route* route = Route::of(this);
      // Without a route there is nothing that could lie on top, and the tap goes ahead.
      if (route && !route->current()) return;
    }
    switch (number) {
      case 1: closeThen([](QWidget* c) { if (links().openTikken) links().openTikken(c); }); break;
      case 2:
        // The sheet is not closed beforehand here; the link gets a function to close it when it
        // sees fit. On the page that function does nothing.
        if (links().openApps) links().openApps(this, [this] { close(); });
        break;
      case 3: closeThen([](QWidget* c) { if (links().openRoutines) links().openRoutines(c); }); break;
      case 4: closeThen([](QWidget* c) { openAppearance(c); }); break;
      case 5: closeThen([](QWidget* c) { openCloudSheet(c); }); break;
      case 6: openSite(QStringLiteral("#winkel")); break;
      case 7:
        if (links().parentModeTapped) links().parentModeTapped(this);
        break;
      case 8: openSite(QStringLiteral("#vragen")); break;
      default: openPrivacy(this); break;
    }
  };
  QWidget* row;
  if (form_ == Form::Embedded) {
    auto* card = new SettingCard(number, nullptr);
    row = new Pressable(card, tap, parent);
  } else {
    // Made again with its values by `fill`.
    row = new QWidget(parent);
    auto* box = new QVBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    row->setProperty("tap", QVariant::fromValue<void*>(nullptr));
  }
  row->setObjectName(QStringLiteral("instelling-%1").arg(number));
  // Kept because in the sheet `fill` makes the actual row later and then needs the tap again.
  rowTaps_.push_back(tap);
  return row;
}

void SettingsSheet::fill() {
  // The lock has started or stopped holding since the last build. `build` calls `fill` itself, so
  // there is nothing left to do after it.
  if (parentHolds() != locked_) {
    build();
    return;
  }
  const LockBridge* found = StoreScope::find<LockBridge>(this);
  // Under the parental lock there are no rows to fill; without a lock bridge they stay without
  // values.
  if (locked_ || !found) return;
  const LockBridge& lock = *found;
  const StoreSettings& settings = StoreScope::read<StoreSettings>(this);
  const auto& state = lock.lockState();
  const bool lockInUse = lock.lockInUse();
  for (int n = 1; n <= 9; ++n) {
    QString value;
    KitColor color;
    bool shown = true;
    switch (n) {
      case 1:
        shown = lockInUse;
        if (shown && links().tikkenLabel) value = links().tikkenLabel(StoreScope::read<FocusLengths>(this));
        break;
      case 2:
        shown = lockInUse;
        // The link gives the text and its colour as a pair, unpacked into both at once.
        if (shown && links().appsLabel) std::tie(value, color) = links().appsLabel(*state);
        break;
      case 3:
        // The state is tested first because both links for this row are handed its contents.
        shown = state && links().routinesShown && links().routinesShown(*state);
        if (shown && links().routinesLabel) value = links().routinesLabel(*state);
        // A routine error colours the value as a warning, whatever the label says.
        if (shown && state->routineError) color = role(&AppColors::warn);
        break;
      case 4: value = appearanceLabel(ThemeSetting::current().choice()); break;
      case 5: value = settings.cloudSync() ? onText() : offText(); break;
      case 6:
        shown = lockInUse;
        value = siteDomain();
        break;
      case 7: value = codeSet() ? onText() : offText(); break;
      case 8: break;
      default: value = siteDomain(); break;
    }
    QWidget* row = rows_[static_cast<std::size_t>(n - 1)];
    // Rows that do not apply are hidden and not taken out, so the numbers keep matching the places
    // in `rows_`.
    row->setVisible(shown);
    if (form_ == Form::Embedded) {
      // These casts rest on `makeRow`, which on the page wraps a SettingCard in a Pressable.
      auto* press = static_cast<Pressable*>(row);
      static_cast<SettingCard*>(press->child())->set(rowTitle(n), value, color, true);
      KitAccess::mark(press, KitAccess::Role::Button, rowTitle(n));
    } else {
      // Title and value joined by a control character that does not turn up in ordinary text, so
      // that "ab" with "c" differs from "a" with "bc". The row is only made again when this key
      // changes, not at each signal.
      const QString key = rowTitle(n) + QChar(0x1f) + value;
      if (row->property("shown").toString() != key) {
        row->setProperty("shown", key);
        // takeAt hands over the layout item but does not delete it or its widget, so both are
        // deleted here. The first time the box is empty and it gives null.
        if (QLayoutItem* old = row->layout()->takeAt(0)) {
          delete old->widget();
          delete old;
        }
        row->layout()->addWidget(new SettingRow(rowTitle(n), value, row, color, rowTaps_[static_cast<std::size_t>(n - 1)]));
      }
    }
  }
}

void SettingsSheet::close() {
  // The page has nothing to close, so callers need not look at the form first.
  if (form_ != Form::Sheet) return;
  if (Route* route = Route::of(this)) route->pop();
}

void SettingsSheet::closeThen(std::function<void(QWidget* context)> open) {
  // The sub-sheet takes the settings sheet's place; over the settings page
  // it opens on top.
  QWidget* context = this;
  if (form_ == Form::Sheet) {
    // Taken before closing, because the sheet may be gone once its route is popped. The
    // navigator's parent stays, and the next sheet can be opened from there. Without a route
    // `close` does nothing and the sheet itself will do.
    context = Route::of(this) ? RootNavigator::find(this)->parentWidget() : this;
    close();
  }
  open(context);
}

// ---------------------------------------------------------------------------

void openAppearance(QWidget* context) {
  showSheet(context, [](QWidget* parent) -> QWidget* {
    // A passing parent, as in `build`: it holds the controls until the frame takes them, and is
    // deleted after that.
    auto* holder = new QWidget;
    std::vector<Choice::Option> options;
    for (ThemeChoice choice : {ThemeChoice::Auto, ThemeChoice::Light, ThemeChoice::Dark}) {
      // The choice travels as an int inside the QVariant and is cast back to the enum when picked.
      options.push_back({QVariant(static_cast<int>(choice)), appearanceLabel(choice)});
    }
    auto* choice = new Choice(
        options, QVariant(static_cast<int>(ThemeSetting::current().choice())),
        [](const std::optional<QVariant>& value) {
          // An empty value means nothing was chosen, and the theme stays as it is.
          if (value) ThemeSetting::current().choose(static_cast<ThemeChoice>(value->toInt()));
        },
        {}, holder);
    choice->setObjectName(QStringLiteral("weergave-keuze"));
    // Keeps the marked option right when the theme setting changes from elsewhere. With `choice`
    // as the context the connection ends when the control is destroyed.
    QObject::connect(&ThemeSetting::current(), &ThemeSetting::changed, choice, [choice] {
      choice->setValue(QVariant(static_cast<int>(ThemeSetting::current().choice())));
    });
    // Looked up from `parent`, since the controls are not yet inside the sheet. The handlers keep
    // a reference, so the store has to outlive the sheet.
    StoreSettings& store = StoreScope::read<StoreSettings>(parent);
    auto* trees = new SwitchRow(tr4("Bomen", "Trees", "Arbres", "Bäume"), store.trees(),
                             [&store](bool on) { store.setTrees(on); }, holder);
    trees->setObjectName(QStringLiteral("bomen"));
    auto* frame = new SheetFrame(
        SheetFrame::Settings{tr4("Weergave", "Appearance", "Apparence", "Darstellung"), {choice, trees}}, parent);
    frame->setObjectName(QStringLiteral("weergave"));
    delete holder;
    // Inside the sheet the switch finds the store.
    StoreScope::follow(trees, {&StoreSettings::settingsChanged, &StudyTables::programsChanged},
                       [trees, &store] { trees->setValue(store.trees()); });
    return frame;
  });
}

}  // namespace vamsu::app::shell
