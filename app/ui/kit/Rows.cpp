#include "app/ui/kit/Rows.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>

#include "app/ui/kit/AppIcon.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

constexpr const char* kHostName = "kitHoverHost";

// The highlights a host paints: for each hovered row, its bleed and colour.
class HoverPlates : public QObject {
 public:
  explicit HoverPlates(QWidget* host) : QObject(host) { setObjectName(QString::fromLatin1(kHostName)); }

  struct Plate {
    QPointer<QWidget> row;
    double bleed;
    KitColor color;
  };
  std::vector<Plate> plates;
};

HoverPlates* platesOf(const QWidget* host) {
  return host->findChild<HoverPlates*>(QString::fromLatin1(kHostName), Qt::FindDirectChildrenOnly);
}

QWidget* hostAbove(QWidget* row) {
  for (QWidget* w = row->parentWidget(); w; w = w->parentWidget()) {
    if (platesOf(w)) return w;
  }
  return row->window();
}

}  // namespace

void HoverHost::install(QWidget* host) {
  if (!platesOf(host)) new HoverPlates(host);
}

void HoverHost::show(QWidget* row, bool on, double bleed, KitColor color) {
  QWidget* host = hostAbove(row);
  HoverPlates* plates = platesOf(host);
  if (!plates) {
    install(host);
    plates = platesOf(host);
  }
  auto& list = plates->plates;
  list.erase(std::remove_if(list.begin(), list.end(), [row](const auto& p) { return !p.row || p.row == row; }),
             list.end());
  if (on) list.push_back({row, bleed, std::move(color)});
  host->update();
}

void HoverHost::paint(QWidget* host, QPainter& p) {
  HoverPlates* plates = platesOf(host);
  if (!plates || plates->plates.empty()) return;
  const AppColors& c = ThemeX::c(host);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  for (const auto& plate : plates->plates) {
    if (!plate.row || !plate.row->isVisible()) continue;
    const QRect at(plate.row->mapTo(host, QPoint(0, 0)), plate.row->size());
    p.setBrush(plate.color ? plate.color(c) : c.surface);
    p.drawRoundedRect(QRectF(at).adjusted(-plate.bleed, 0, plate.bleed, 0), 12, 12);
  }
  p.restore();
}

Hairline::Hairline(QWidget* parent) : KitWidget(parent) {
  setFixedHeight(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Hairline::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ThemeX::c(this).line);
}

// The painted card of a `Surface`, with the hover highlights of its rows.
class SurfaceBox : public KitWidget {
 public:
  SurfaceBox(Surface* surface, QWidget* child) : KitWidget(surface), surface_(surface) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(child);
    HoverHost::install(this);
    pad();
  }

  void pad() {
    const int p = static_cast<int>(surface_->padding_.value_or(ThemeX::m(this).of(24, 20)));
    layout()->setContentsMargins(p, p, p, p);
  }

 protected:
  void themeChanged() override {
    pad();
    KitWidget::themeChanged();
  }

  void paintEvent(QPaintEvent*) override {
    const AppColors& c = ThemeX::c(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c.surface);
    p.drawRoundedRect(QRectF(rect()), 20, 20);
    HoverHost::paint(this, p);
    if (surface_->highlighted_) {
      QColor outline = c.accent;
      outline.setAlphaF(0.35f);
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(outline, 1));
      p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 19.5, 19.5);
    }
  }

 private:
  Surface* surface_;
};

Surface::Surface(QWidget* child, QWidget* parent, std::function<void()> onTap, bool highlighted,
                 std::optional<double> padding)
    : KitWidget(parent), highlighted_(highlighted), padding_(padding) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  box_ = new SurfaceBox(this, child);
  if (onTap) {
    press_ = new Pressable(box_, std::move(onTap), this);
    layout->addWidget(press_);
  } else {
    layout->addWidget(box_);
  }
}

KitRows::KitRows(const std::vector<QWidget*>& rows, double dividerInset, QWidget* parent)
    : KitRows(rows, Inset([dividerInset](const QWidget*) { return dividerInset; }), parent) {}

KitRows::KitRows(const std::vector<QWidget*>& rows, Inset dividerInset, QWidget* parent)
    : KitWidget(parent), rows_(rows), inset_(std::move(dividerInset)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (QWidget* row : rows_) {
    layout->addWidget(row);
    row->installEventFilter(this);
  }
  for (std::size_t i = 1; i < rows_.size(); ++i) dividers_.push_back(new Hairline(this));
}

double KitRows::taskIndent(const QWidget* context) { return ThemeX::m(context).of(20, 24) + 12; }

bool KitRows::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Move || event->type() == QEvent::Resize) placeDividers();
  return KitWidget::eventFilter(watched, event);
}

void KitRows::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  placeDividers();
}

void KitRows::themeChanged() {
  KitWidget::themeChanged();
  placeDividers();
}

void KitRows::placeDividers() {
  const int inset = static_cast<int>(std::lround(inset_(this)));
  for (std::size_t i = 0; i < dividers_.size(); ++i) {
    const QWidget* row = rows_[i + 1];
    dividers_[i]->setGeometry(inset, row->y(), std::max(0, width() - inset), 1);
    dividers_[i]->raise();
  }
}

RowHover::RowHover(QWidget* child, bool enabled, double bleed, QWidget* parent, KitColor color)
    : KitWidget(parent), child_(child), enabled_(enabled), bleed_(bleed), color_(std::move(color)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child_);
}

void RowHover::enterEvent(QEnterEvent* event) {
  if (enabled_) setHovered(true);
  KitWidget::enterEvent(event);
}

void RowHover::leaveEvent(QEvent* event) {
  setHovered(false);
  KitWidget::leaveEvent(event);
}

void RowHover::hideEvent(QHideEvent* event) {
  setHovered(false);
  KitWidget::hideEvent(event);
}

void RowHover::setHovered(bool hovered) {
  if (hovered == hovered_) return;
  hovered_ = hovered;
  HoverHost::show(this, hovered_, bleed_, color_);
}

RowHover* rowTap(QWidget* content, std::function<void()> onTap, QWidget* parent, KitColor hover) {
  const bool enabled = bool(onTap);
  auto* press = new Pressable(content, std::move(onTap));
  return new RowHover(press, enabled, 12, parent, std::move(hover));
}

namespace {

// A settings row's line: the title, then the value on the right, then the
// chevron. The title takes its room first (two lines where the text scale
// allows them), down to what leaves the value its widest word; the value
// takes the rest, wrapping into two lines where it must. A value keeps a
// figure with its unit ("1 app"): the kit's lines never break between
// them. All of it is measured at the row's own text size. A title that is
// not whole beside the value (cut, or a word of it set smaller than the
// rows around it) has the row, and the value stands under it; a title with
// the row to itself that its lines cannot hold takes all it needs.
class SettingLine : public KitWidget {
 public:
  SettingLine(KitLabel* title, KitLabel* value, QWidget* chevron)
      : title_(title), value_(value), chevron_(chevron) {
    title_->setParent(this);
    if (value_) value_->setParent(this);
    if (chevron_) chevron_->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return arrange(width, false); }
  QSize sizeHint() const override {
    int width = title_->sizeHint().width();
    if (value_) width += kGap + value_->sizeHint().width();
    if (chevron_) width += kChevronGap + chevron_->sizeHint().width();
    return {width, heightForWidth(testAttribute(Qt::WA_Resized) ? this->width() : width)};
  }
  QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    KitWidget::resizeEvent(event);
    arrange(width(), true);
    if (heightForWidth(width()) != height()) updateGeometry();
  }
  bool event(QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) {
      arrange(width(), true);
      updateGeometry();
    }
    return KitWidget::event(event);
  }

 private:
  static constexpr int kGap = 16;
  static constexpr int kChevronGap = 8;
  static constexpr int kUnder = 2;

  static int heightAt(const KitLabel* label, int width) {
    return std::max(label->heightForWidth(width), label->minimumSizeHint().height());
  }

  // The title shows all its words at a width, in its lines, at the row's
  // own text size.
  bool whole(const TextStyle& style, int width, int lines) const {
    return !KitText::layout(title_->text(), style, width, lines).cut;
  }

  int arrange(int width, bool place) const {
    const int chevron = chevron_ ? chevron_->sizeHint().width() : 0;
    const int room = std::max(0, width - (chevron_ ? kChevronGap + chevron : 0));
    const TextStyle titleStyle = title_->style();
    int titleLines = KitText::titleLines(ThemeX::textScale(this));
    int titleWidth = room;
    int valueWidth = 0;
    bool under = false;
    if (value_) {
      const TextStyle valueStyle = value_->style();
      const int valueNatural = static_cast<int>(std::ceil(KitText::naturalWidth(value_->text(), valueStyle)));
      // The value keeps at least its widest word, never more than half the
      // row (a longer word is made smaller there).
      const int valueLeast = std::min({valueNatural, static_cast<int>(std::ceil(KitText::widestWord(value_->text(), valueStyle))),
                                       room / 2});
      const int titleNatural = static_cast<int>(std::ceil(KitText::naturalWidth(title_->text(), titleStyle)));
      titleWidth = std::clamp(titleNatural, 0, std::max(0, room - kGap - valueLeast));
      valueWidth = std::max(0, room - kGap - titleWidth);
      // Across the row, with the value under it: where the title is not
      // whole beside the value (it would be cut, or set smaller than the
      // rows around it).
      under = titleWidth < room && !whole(titleStyle, titleWidth, titleLines);
      if (under) titleWidth = valueWidth = room;
    }
    // A title with the row to itself takes all the lines it needs there
    // rather than be cut or set smaller; a title whose words do not fit the
    // row even so is set smaller by its label.
    if ((under || !value_) && !whole(titleStyle, titleWidth, titleLines)) titleLines = 0;
    if (place) title_->setMaxLines(titleLines);
    const int titleHeight = title_->heightForWidth(titleWidth, titleStyle, titleLines);
    const int valueHeight = value_ ? heightAt(value_, valueWidth) : 0;
    const int height = under ? titleHeight + kUnder + valueHeight : std::max(titleHeight, valueHeight);
    if (place) {
      if (under) {
        title_->setGeometry(0, 0, titleWidth, titleHeight);
        value_->setAlignment(Qt::AlignLeft);
        value_->setGeometry(0, titleHeight + kUnder, valueWidth, valueHeight);
      } else {
        title_->setGeometry(0, (height - titleHeight) / 2, titleWidth, titleHeight);
        if (value_) {
          value_->setAlignment(Qt::AlignRight);
          value_->setGeometry(room - valueWidth, (height - valueHeight) / 2, valueWidth, valueHeight);
        }
      }
      if (chevron_) {
        const QSize c = chevron_->sizeHint();
        chevron_->setGeometry(width - c.width(), (height - c.height()) / 2, c.width(), c.height());
      }
    }
    return height;
  }

  KitLabel* title_;
  KitLabel* value_;
  QWidget* chevron_;
};

}  // namespace

SettingRow::SettingRow(const QString& title, const QString& value, QWidget* parent, KitColor valueColor,
                       std::function<void()> onTap)
    : KitWidget(parent), hasValue_(!value.isEmpty()) {
  // Its lines are the row's to choose (two where the text scale is large).
  auto* titleLabel = new KitLabel(title, [](const QWidget* w) { return ThemeX::ty(w).body(); }, 2);
  titleLabel_ = titleLabel;
  KitLabel* valueLabel = nullptr;
  if (hasValue_) {
    valueLabel = new KitLabel(
        value,
        [valueColor](const QWidget* w) {
          const TextStyle meta = ThemeX::ty(w).meta();
          return valueColor ? meta.withColor(valueColor(ThemeX::c(w))) : meta;
        },
        2);
    valueLabel->setAlignment(Qt::AlignRight);
  }
  QWidget* chevron = onTap ? new AppIcon(AppIcons::chevron, 13, nullptr, role(&AppColors::textSoft)) : nullptr;
  auto* content = new SettingLine(titleLabel, valueLabel, chevron);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(rowTap(content, std::move(onTap), this));
  themeChanged();
}

void SettingRow::themeChanged() {
  setMinimumHeight(static_cast<int>(ThemeX::m(this).of(44, 48)));
  KitWidget::themeChanged();
}

FillIn::FillIn(const QString& label, bool warning, QWidget* parent, std::function<void()> onTap)
    : KitWidget(parent) {
  const KitColor colour = role(warning ? &AppColors::bad : &AppColors::accent);
  auto* content = new KitWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  row->addWidget(new AppIcon(AppIcons::fillIn, 14, content, colour));
  row->addWidget(new KitLabel(
      label, [colour](const QWidget* w) { return ThemeX::ty(w).fill().withColor(colour(ThemeX::c(w))); }, 1,
      content));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new Pressable(content, std::move(onTap)), 0, Qt::AlignLeft);
  layout->addStretch(1);
}

Countdown::Countdown(int days, QWidget* parent) : KitWidget(parent), days_(days) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* day = new KitLabel(dayText(), [](const QWidget* w) { return ThemeX::ty(w).countdown(); }, 1, this);
  day->setObjectName(QStringLiteral("countdownDays"));
  day->setAlignment(Qt::AlignRight);
  column->addWidget(day, 0, Qt::AlignRight);
  if (showsDagen()) {
    auto* unit = new KitLabel(QStringLiteral("dagen"), [](const QWidget* w) { return ThemeX::ty(w).tiny(); }, 1,
                              this);
    unit->setObjectName(QStringLiteral("countdownUnit"));
    unit->setAlignment(Qt::AlignRight);
    column->addWidget(unit, 0, Qt::AlignRight);
  }
  setMinimumWidth(44);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString Countdown::dayText() const {
  if (days_ == 0) return QStringLiteral("vandaag");
  if (days_ == 1) return QStringLiteral("morgen");
  return QString::number(days_);
}

}  // namespace vamsu::app
