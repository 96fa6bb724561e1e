/*
 * Lays out one setup page as a scrolling, centred column: an optional back button, the logo, a
 * picture or artwork, the title and the elements it is given, which it then owns. The page's
 * height decides the artwork's size and whether the logo fits, through `fitHeight()`, which runs
 * at construction and on each resize. The setters change `spec_` and update the page in place, and
 * swapping tree and ring cross-fades the two in one box. The card and the two pictures that such
 * pages use are painted here as well.
 */
#include "app/ui/screens/setup/SetupStage.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/data/setup/SetupTexts.h"
#include "app/ui/kit/AppIcon.h"
#include "app/ui/kit/BrandLogo.h"
#include "app/ui/kit/FocusRing.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/PageFrame.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/theme/AppType.h"
#include "app/ui/tree/CourseTree.h"

namespace vamsu::app {
namespace {

// The same code at every size and growth, so a change of either is applied to the same tree and
// not to a different one.
constexpr auto kTreeCode = "vamsu-begin";

QWidget* gap(int height, QWidget* parent) {
  auto* space = new QWidget(parent);
  space->setFixedHeight(height);
  space->setAttribute(Qt::WA_TransparentForMouseEvents);
  return space;
}

// The artwork's box: its children stand centred in it, one over the other
// while they cross-fade.
class ArtBox : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void resizeEvent(QResizeEvent*) override { centre(); }
  // A child is still under construction when it is added, so its size means nothing yet; the box
  // waits until it has been polished.
  void childEvent(QChildEvent* event) override {
    QWidget::childEvent(event);
    if (event->type() == QEvent::ChildPolished) centre();
  }

 public:
  // There is no layout in the box, as a layout would put the two artworks side by side during a
  // fade. A child without a size yet is placed by its size hint: in a box 400 wide and 104 high, a
  // square of 104 goes to x 148, y 0.
  void centre() {
    for (QObject* o : children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (!w) continue;
      const QSize s = w->size().isEmpty() ? w->sizeHint() : w->size();
      w->move((width() - s.width()) / 2, (height() - s.height()) / 2);
    }
  }
};

tree::CourseTree::Config treeConfig(double growth, int size) {
  tree::CourseTree::Config config;
  config.code = QString::fromLatin1(kTreeCode);
  config.state.growth = growth;
  config.color = courseColor(2);
  config.size = size;
  config.animate = true;
  config.ground = true;
  return config;
}

// The ring is drawn smaller than the box: a box of 104 gives a ring of about 75.
FocusRingLook ringLook(int art) {
  FocusRingLook look;
  look.size = 0.72 * art;
  return look;
}

}  // namespace

// Makes the layout ask the label for its height at the width it gets. Without this, text that
// wraps could be given the height of fewer lines and be cut off.
void wrapLines(QWidget* label) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  label->setSizePolicy(policy);
}

SetupStage::~SetupStage() = default;

SetupStage::SetupStage(Spec spec, const std::vector<QWidget*>& elements, QWidget* parent)
    : KitWidget(parent), spec_(std::move(spec)) {
  setObjectName(QStringLiteral("setupStage"));
  // Starts at 1, the end of a fade, so nothing is fading until `buildArt()` replaces an artwork.
  fade_ = std::make_unique<KitAnimation>(this, kSwitchMs, 1.0, [this] { stepFade(); });
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  AppTheme::styleControl(scroll_->verticalScrollBar());
  outer->addWidget(scroll_);

  page_ = new QWidget;
  page_->setAutoFillBackground(false);
  auto* rows = new QVBoxLayout(page_);
  rows->setContentsMargins(24, 40, 24, 24);
  rows->addStretch(1);
  auto* across = new QHBoxLayout;
  across->addStretch(1);
  auto* column = new QWidget(page_);
  column->setObjectName(QStringLiteral("setupColumn"));
  column->setMaximumWidth(kMaxWidth);
  column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // The large stretch gives the column nearly all the width until it reaches `kMaxWidth`; what is
  // left after that goes to the equal stretches on both sides, which keep it centred.
  across->addWidget(column, 1000);
  across->addStretch(1);
  rows->addLayout(across);
  rows->addStretch(1);
  scroll_->setWidget(page_);

  auto* content = new QVBoxLayout(column);
  content->setContentsMargins(0, 0, 0, 0);
  content->setSpacing(0);
  if (spec_.back) {
    auto* backRow = new QWidget(column);
    backRow->setFixedHeight(44);
    auto* line = new QHBoxLayout(backRow);
    line->setContentsMargins(0, 0, 0, 0);
    auto* back = new HeaderCircle(AppIcons::chevronLeft, setup_texts::back(), spec_.back, backRow);
    back->setObjectName(QStringLiteral("setup-terug"));
    line->addWidget(back, 0, Qt::AlignLeft | Qt::AlignVCenter);
    line->addStretch(1);
    content->addWidget(backRow);
  }
  // Always built, also when `spec_.logo` is off, because `setLogo()` or a taller page may show it
  // later.
  logo_ = new BrandLogo(64, column);
  logo_->setObjectName(QStringLiteral("setup-logo"));
  content->addWidget(logo_, 0, Qt::AlignHCenter);
  logoGap_ = gap(18, column);
  content->addWidget(logoGap_);

  // A page has either a picture or artwork. With a picture `artBox_` stays null, and `fitHeight()`
  // stops before its artwork part.
  if (spec_.picture) {
    spec_.picture->setParent(column);
    content->addWidget(spec_.picture);
  } else {
    artBox_ = new ArtBox(column);
    artBox_->setObjectName(QStringLiteral("setup-kunst"));
    // Decoration: the title says what the page asks.
    KitAccess::hide(artBox_);
    content->addWidget(artBox_);
  }

  content->addWidget(gap(16, column));
  auto* title = new KitLabel(spec_.title, [](const QWidget* w) { return ThemeX::ty(w).cardTitle(); }, 0, column);
  title->setObjectName(QStringLiteral("setup-titel"));
  title->setAlignment(Qt::AlignHCenter);
  wrapLines(title);
  KitAccess::mark(title, KitAccess::Role::Heading, spec_.title);
  content->addWidget(title);
  if (spec_.subtitle) {
    content->addWidget(gap(6, column));
    auto* sub = new KitLabel(
        *spec_.subtitle,
        [](const QWidget* w) {
          TextStyle s = ThemeX::ty(w).meta();
          s.color = ThemeX::c(w).textSecondary;
          return s;
        },
        0, column);
    sub->setObjectName(QStringLiteral("setup-uitleg"));
    sub->setAlignment(Qt::AlignHCenter);
    wrapLines(sub);
    content->addWidget(sub);
  }
  content->addWidget(gap(20, column));
  for (QWidget* element : elements) {
    element->setParent(column);
    content->addWidget(element);
  }
  // Comes last because it uses the logo, the page and the box made above. It also builds the first
  // artwork; later resizes correct the size.
  fitHeight();
}

// The limits belong to the larger size: 559 gives 72, 560 and 799 give 104, and 800 gives 148.
int SetupStage::artSizeFor(int height) {
  if (height < 560) return 72;
  if (height < 800) return 104;
  return 148;
}

// Asks whether the logo itself was hidden, not whether it is on screen, so the answer also holds
// before the stage is shown.
bool SetupStage::logoShown() const { return !logo_->isHidden(); }

// With the ring on show only `spec_` changes; the new growth is used when a tree is next built.
void SetupStage::setGrowth(double growth) {
  if (growth == spec_.growth) return;
  spec_.growth = growth;
  if (auto* tree = qobject_cast<tree::CourseTree*>(artShown_.data())) tree->setConfig(treeConfig(growth, art_));
}

// For a page with artwork only, since `buildArt()` places its work in `artBox_`.
void SetupStage::setTree(bool on) {
  if (on == spec_.tree) return;
  spec_.tree = on;
  buildArt();
}

void SetupStage::setLogo(bool on) {
  if (on == spec_.logo) return;
  spec_.logo = on;
  fitHeight();
}

void SetupStage::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  fitHeight();
}

// The logo goes below 560, the same height at which the artwork drops to its smallest size, to
// leave room for the question.
void SetupStage::fitHeight() {
  const int h = height();
  const int art = artSizeFor(h);
  const bool logo = spec_.logo && h >= 560;
  logo_->setVisible(logo);
  logoGap_->setVisible(logo);
  // The content fills the page's height, so a short stage stands centred.
  page_->setMinimumHeight(std::max(0, h));
  if (!artBox_) return;
  // The artwork is touched only when its size step changes or there is none yet: from 790 to 810
  // high it goes from 104 to 148, from 600 to 700 nothing happens. An existing tree or ring is
  // adjusted and not replaced, so resizing starts no fade.
  if (art != art_ || !artShown_) {
    art_ = art;
    artBox_->setFixedHeight(art_);
    if (auto* tree = qobject_cast<tree::CourseTree*>(artShown_.data())) {
      tree->setConfig(treeConfig(spec_.growth, art_));
    } else if (auto* ring = qobject_cast<FocusRing*>(artShown_.data())) {
      ring->setLook(ringLook(art_));
      ring->adjustSize();
    } else {
      buildArt();
    }
    static_cast<ArtBox*>(artBox_)->centre();
  }
}

void SetupStage::buildArt() {
  QWidget* next = nullptr;
  if (spec_.tree) {
    next = new tree::CourseTree(treeConfig(spec_.growth, art_), artBox_);
    next->setObjectName(QStringLiteral("begin-boom"));
  } else {
    next = new FocusRing(ringLook(art_), artBox_);
    next->setObjectName(QStringLiteral("begin-ring"));
    next->adjustSize();
  }
  // A child added to a parent that is already visible stays hidden until it is shown explicitly.
  next->show();
  QWidget* old = artShown_;
  artShown_ = next;
  static_cast<ArtBox*>(artBox_)->centre();
  // The first artwork appears at once, as there is nothing to fade from.
  if (!old) return;
  // Cross-fade: the new artwork comes in while the old one goes; one that
  // was still going goes at once.
  delete fadingOut_;
  fadingOut_ = old;
  auto* in = new QGraphicsOpacityEffect(next);
  in->setOpacity(0);
  next->setGraphicsEffect(in);
  auto* out = new QGraphicsOpacityEffect(old);
  // Setting an effect deletes the one already there, so an artwork that was still fading in can
  // become the outgoing one.
  old->setGraphicsEffect(out);
  // Put back to 0 first, so a swap during a running fade starts a full new one.
  fade_->jumpTo(0);
  fade_->animateTo(1);
}

// The two opacities add up to 1: at 0.25 the new artwork stands at 0.25 and the old one at 0.75.
// At the end the old one is deleted and the effect removed, so the artwork is painted directly
// again.
void SetupStage::stepFade() {
  const double t = fade_->value();
  if (artShown_) {
    if (auto* e = qobject_cast<QGraphicsOpacityEffect*>(artShown_->graphicsEffect())) e->setOpacity(t);
  }
  if (fadingOut_) {
    if (auto* e = qobject_cast<QGraphicsOpacityEffect*>(fadingOut_->graphicsEffect())) e->setOpacity(1 - t);
  }
  if (t < 1) return;
  delete fadingOut_;
  if (artShown_) artShown_->setGraphicsEffect(nullptr);
}

// ---- PlaceCard ----

PlaceCard::PlaceCard(AppIcons icon, const QString& title, std::function<void()> onTap, QWidget* parent)
    : KitWidget(parent) {
  // `face` holds the contents and goes inside the `Pressable`, while the card paints the
  // background beneath both. `holder` only reserves the circle's place: `paintEvent` finds it by
  // its object name, so the name must match there.
  auto* face = new QWidget;
  auto* row = new QHBoxLayout(face);
  row->setContentsMargins(16, 18, 16, 18);
  row->setSpacing(0);
  auto* holder = new QWidget(face);
  holder->setFixedSize(44, 44);
  holder->setObjectName(QStringLiteral("plaats-houder"));
  auto* glyph = new AppIcon(icon, 22, holder);
  // Centres the glyph by hand, as the holder has no layout: (44 - 22) / 2 = 11.
  glyph->move(11, 11);
  row->addWidget(holder);
  row->addSpacing(14);
  row->addWidget(new KitLabel(title, [](const QWidget* w) { return ThemeX::ty(w).rowTitle(); }, 1, face), 1);
  row->addWidget(new AppIcon(AppIcons::chevron, 13, face, role(&AppColors::textSoft)));
  auto* press = new Pressable(face, std::move(onTap), this);
  KitAccess::mark(press, KitAccess::Role::Button, title);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(press);
}

void PlaceCard::paintEvent(QPaintEvent*) {
  const AppColors& c = ThemeX::c(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(c.surface);
  p.drawRoundedRect(QRectF(rect()), 18, 18);
  if (auto* holder = findChild<QWidget*>(QStringLiteral("plaats-houder"))) {
    // The holder lies several widgets deep, so its position is mapped to the card; its own
    // geometry is relative to `face`.
    const QRect r(holder->mapTo(this, QPoint(0, 0)), holder->size());
    p.setBrush(c.track);
    p.drawEllipse(r);
  }
}

// ---- TagPicture ----

TagPicture::TagPicture(QWidget* parent) : KitWidget(parent) {
  setObjectName(QStringLiteral("tikpunten"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  KitAccess::mark(this, KitAccess::Role::Image, setup_texts::tagPictureLabel());
}

// Loaded on first use and then shared by every picture. A failed load is kept too, so the callers
// check for a null image.
const QImage& TagPicture::image() {
  static const QImage picture(QStringLiteral(":/assets/tikpunten.webp"));
  return picture;
}

// The dark theme paints a panel behind the picture and needs room on all sides; the light theme
// has no panel and uses the full width.
QMargins TagPicture::padding() const {
  return ThemeX::brightness(this) == Brightness::Dark ? QMargins(20, 22, 20, 22) : QMargins(0, 8, 0, 8);
}

QSize TagPicture::sizeHint() const { return {SetupStage::kMaxWidth, heightForWidth(SetupStage::kMaxWidth)}; }

// With an image twice as wide as high, a width of 400 gives 200 + 16 = 216 in the light theme, and
// 360 / 2 + 44 = 224 in the dark one. A missing image is given that same two-to-one shape, and a
// width smaller than the padding counts as 0.
int TagPicture::heightForWidth(int width) const {
  const QMargins pad = padding();
  const QImage& img = image();
  const int inner = std::max(0, width - pad.left() - pad.right());
  const int pictured = img.isNull() ? inner / 2 : static_cast<int>(std::lround(double(inner) * img.height() / img.width()));
  return pictured + pad.top() + pad.bottom();
}

// The padding differs per theme and the height with it, so the layout must measure again; a
// repaint alone would keep the old height.
void TagPicture::themeChanged() {
  updateGeometry();
  update();
}

void TagPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (ThemeX::brightness(this) == Brightness::Dark) {
    p.setPen(Qt::NoPen);
    p.setBrush(ThemeX::c(this).text);
    p.drawRoundedRect(QRectF(rect()), 20, 20);
  }
  const QImage& img = image();
  if (img.isNull()) return;
  const QRect inner = rect().marginsRemoved(padding());
  // The image keeps its proportions and is centred if the layout gives another shape: two-to-one
  // in 360 by 200 becomes 360 by 180, with 10 above and below.
  QSize fit = img.size().scaled(inner.size(), Qt::KeepAspectRatio);
  const QRect target(inner.x() + (inner.width() - fit.width()) / 2, inner.y() + (inner.height() - fit.height()) / 2,
                     fit.width(), fit.height());
  p.drawImage(target, img);
}

// ---- DevicesPicture ----

DevicesPicture::DevicesPicture(QWidget* parent) : KitWidget(parent) {
  setObjectName(QStringLiteral("toestellen"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addStretch(1);
  row->addSpacing(12);
  row->addWidget(new AppIcon(AppIcons::phone, 44, this));
  row->addSpacing(24);
  // An empty widget that keeps the tablet's place in the row; `paintEvent` looks it up by name and
  // draws there.
  auto* tablet = new QWidget(this);
  tablet->setObjectName(QStringLiteral("toestel-tablet"));
  tablet->setFixedSize(44, 44);
  row->addWidget(tablet);
  row->addSpacing(24);
  row->addWidget(new AppIcon(AppIcons::laptop, 44, this));
  row->addSpacing(12);
  row->addStretch(1);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Equals the fixed parts of the row: three devices of 44 and 12 + 24 + 24 + 12 between and beside
// them, 204 in all.
QSize DevicesPicture::sizeHint() const { return {3 * 44 + 6 * 12, 44}; }

void DevicesPicture::paintEvent(QPaintEvent*) {
  // The icon set has a phone and a laptop; the tablet is drawn here in the
  // same line weight.
  auto* tablet = findChild<QWidget*>(QStringLiteral("toestel-tablet"));
  if (!tablet) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Converts a grid of 24 units to the 44 pixels of the device, about 1.83 each, so the line of
  // 1.6 units is nearly 3 pixels thick.
  const double unit = 44.0 / 24.0;
  QPen pen(ThemeX::c(this).text, 1.6 * unit);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const QPointF at = tablet->geometry().topLeft();
  // Centred on the grid: 4.5 + 15 + 4.5 and 2.5 + 19 + 2.5 both make 24. The short line below runs
  // from 10.5 to 13.5, around the middle at 12.
  p.drawRoundedRect(QRectF(at.x() + 4.5 * unit, at.y() + 2.5 * unit, 15 * unit, 19 * unit), 2.2 * unit, 2.2 * unit);
  p.drawLine(QPointF(at.x() + 10.5 * unit, at.y() + 18.5 * unit), QPointF(at.x() + 13.5 * unit, at.y() + 18.5 * unit));
}

}  // namespace vamsu::app
