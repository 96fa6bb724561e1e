/*
 * Shows the link, the steps and the state of the pairing between Claude and the app, as held by
 * PostbusSync. The copy field and the steps are built once, while the part below them is thrown
 * away and rebuilt each time the client signals a change. Buttons only ask the client for a new
 * code, an unlink or a wipe; they do not alter the view themselves. A code on display counts down
 * in its own box with its own timer.
 */
#include "app/ui/sheets/ClaudeLinkSheet.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "app/data/store/postbus/PostbusSync.h"
#include "app/l10n/Formats.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/KitV1.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/sheets/Confirm.h"
#include "app/ui/sheets/SheetFrame.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/theme/AppType.h"

namespace vamsu::app {
namespace {

// The live column has zero spacing, so its gaps are widgets that come and go with the section they
// precede.
QWidget* gap(int height) {
  auto* space = new QWidget;
  space->setFixedHeight(height);
  return space;
}

// A text button in the palette's `bad` colour.
Pressable* badButton(const QString& label, std::function<void()> onTap, bool enabled, const QString& name) {
  auto* text = new KitLabel(label, [](const QWidget* w) {
    return ThemeX::ty(w).button().withColor(ThemeX::c(w).bad);
  });
  text->setContentsMargins(0, 8, 0, 8);
  // A disabled button also gets an empty callback, so its action is not kept at all.
  auto* press = new Pressable(text, enabled ? std::move(onTap) : std::function<void()>());
  press->setObjectName(name);
  press->setEnabled(enabled);
  KitAccess::mark(press, KitAccess::Role::Button, label);
  return press;
}

}  // namespace

// ---- The code box ----

CodeBox::CodeBox(PairCode code, QWidget* parent)
    : KitWidget(parent),
      code_(std::move(code)),
      clock_(StoreScope::clock(parent)),
      timers_(StoreScope::timersOr(parent)) {
  setObjectName(QStringLiteral("codeBox"));
  codeLabel_ = new QLabel(QString::fromStdString(code_.code), this);
  codeLabel_->setObjectName(QStringLiteral("pairCode"));
  codeLabel_->setAlignment(Qt::AlignCenter);
  codeLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  left_ = new KitLabel(QString(), [](const QWidget* w) { return ThemeX::ty(w).meta(); }, 1, this);
  left_->setObjectName(QStringLiteral("codeLeft"));
  left_->setAlignment(Qt::AlignHCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 14);
  layout->setSpacing(6);
  layout->addWidget(codeLabel_);
  layout->addWidget(left_);
  // Called by hand to give the code its first colour and font; tick() then fills in the time left
  // and starts the countdown.
  themeChanged();
  tick();
}

CodeBox::~CodeBox() {
  // The pending callback captures this, so it must not outlive the box. A timer_ of 0 means none
  // is pending.
  if (timer_) timers_.cancel(timer_);
}

QString CodeBox::codeText() const { return codeLabel_->text(); }
QString CodeBox::leftText() const { return left_->text(); }

// Reads the clock anew each time, so late ticks do not add up to a drift. Past the expiry the time
// stays at zero; the box itself remains until the sheet rebuilds.
void CodeBox::tick() {
  const std::int64_t left = std::max<std::int64_t>(0, code_.expiresAtMicros - clock_.nowMicros());
  left_->setText(QStringLiteral("nog ") + fmtClock(std::chrono::microseconds(left)));
  timer_ = timers_.start(std::chrono::seconds(1), [this] {
    // This timer has fired, so its id is dropped before tick() starts the next one.
    timer_ = 0;
    tick();
  });
}

void CodeBox::themeChanged() {
  // The code is a plain QLabel without the style callback that a KitLabel has, so its colour and
  // font are set again here.
  QPalette palette = codeLabel_->palette();
  palette.setColor(QPalette::WindowText, ThemeX::c(this).text);
  codeLabel_->setPalette(palette);
  fitCode();
  update();
}

void CodeBox::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  fitCode();
}

// The hero style, made smaller until the code fits on one line.
void CodeBox::fitCode() {
  // Starts from the full hero size on every call, so the code grows back when the box widens.
  TextStyle style = ThemeX::ty(this).hero();
  style.letterSpacing = 2;
  QFont font = style.font();
  // The 32 is the left and right layout margin of 16 each; the floor of 40 covers a box that has
  // no real width yet.
  const int room = std::max(40, width() - 32);
  // Shrinks by a tenth per step, as in 40, 36, 32.4, and stops once the size is 10 or less, even
  // if the code is still too wide. A font sized in pixels reports -1 and is left as it is.
  while (font.pointSizeF() > 10 && QFontMetrics(font).horizontalAdvance(codeLabel_->text()) > room) {
    font.setPointSizeF(font.pointSizeF() * 0.9);
  }
  codeLabel_->setFont(font);
}

void CodeBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ThemeX::c(this).track);
  painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

// ---- The sheet ----

ClaudeLinkSheet::ClaudeLinkSheet(PostbusSync& client, QWidget* parent) : KitWidget(parent), client_(&client) {
  setObjectName(QStringLiteral("claudeLinkSheet"));
  auto* copy = new CopyField(client.connectorUrl(), this);
  copy->setObjectName(QStringLiteral("connectorLink"));
  auto* steps = new StepList({QStringLiteral("Claude › Instellingen › Connectors › Eigen connector"),
                              QStringLiteral("Plak de link en vul de code in")},
                             QString(), this);
  live_ = new QWidget(this);
  liveLayout_ = new QVBoxLayout(live_);
  liveLayout_->setContentsMargins(0, 0, 0, 0);
  liveLayout_->setSpacing(0);
  frame_ = new SheetFrame({.title = QStringLiteral("Claude"), .children = {copy, steps, live_}}, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame_);
  // Connected before loadLinks(), so a change signalled during that call already reaches
  // rebuild(). The direct rebuild() shows what the client knows at this moment.
  connect(&client, &PostbusSync::changed, this, &ClaudeLinkSheet::rebuild);
  rebuild();
  client.loadLinks();
}

// Drops the value the sheet closes with; the caller learns only that it has closed.
Future<Done> ClaudeLinkSheet::show(QWidget* context, PostbusSync& client) {
  QPointer<PostbusSync> guarded(&client);
  return showSheet(context, [guarded](QWidget* parent) -> QWidget* {
           return new ClaudeLinkSheet(*guarded, parent);
         })
      .then([](const std::any&) { return Done{}; });
}

// Refills the live part from top to bottom: code or button, message, links, wipe. Does nothing
// once the client is gone.
void ClaudeLinkSheet::rebuild() {
  if (!client_) return;
  PostbusSync& client = *client_;
  // What the client shows changes as a whole; the box goes with its timer.
  while (QLayoutItem* item = liveLayout_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // Later: the tap that led here may still be running in one of them.
      w->hide();
      w->deleteLater();
    }
    // takeAt() hands over the layout item, which does not own its widget, so the two are released
    // separately.
    delete item;
  }
  // Both would otherwise point at widgets awaiting deletion. The branch below sets just one of
  // them again.
  codeBox_ = nullptr;
  codeButton_ = nullptr;

  liveLayout_->addWidget(gap(16));
  if (const auto code = client.code()) {
    codeBox_ = new CodeBox(*code, live_);
    liveLayout_->addWidget(codeBox_);
  } else {
    // While the client is busy the button has no action, so a second code cannot be requested from
    // here.
    codeButton_ = new PrimaryButton(client.gone() ? QStringLiteral("Opnieuw koppelen") : QStringLiteral("Code"),
                                    client.busy() ? std::function<void()>() : [this] {
                                      if (client_) client_->newCode();
                                    },
                                    PrimaryButton::Options{.fullWidth = true}, live_);
    codeButton_->setObjectName(QStringLiteral("newCode"));
    liveLayout_->addWidget(codeButton_);
  }
  if (const auto& message = client.message()) {
    liveLayout_->addWidget(gap(10));
    auto* line = new KitLabel(*message, [](const QWidget* w) { return ThemeX::ty(w).body().withColor(ThemeX::c(w).bad); },
                              0, live_);
    line->setObjectName(QStringLiteral("postbusMessage"));
    liveLayout_->addWidget(line);
  }
  const auto& links = client.links();
  // Links that are not there and an empty list both leave the section out, gap included.
  if (!client.gone() && links && !links->empty()) {
    liveLayout_->addWidget(gap(12));
    std::vector<QWidget*> rows;
    for (const PostbusLink& link : *links) rows.push_back(linkRow(link));
    for (QWidget* row : separated(rows)) liveLayout_->addWidget(row);
  }
  if (client.identity()) {
    liveLayout_->addWidget(gap(12));
    auto* wipe = badButton(QStringLiteral("Alles weghalen"), [this] {
      confirm(this, QStringLiteral("Alles weghalen?"), QStringLiteral("Weghalen"))
          .then(this, [this](bool yes) {
            // The client is checked again after the answer, since it may have disappeared while
            // the question was open.
            if (yes && client_) client_->wipe();
            return Done{};
          });
    }, !client.busy(), QStringLiteral("wipe"));
    // The stretch in this row keeps the button at its own width on the left; placed directly in
    // the column it could be widened to the full line.
    auto* holder = new QWidget(live_);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(wipe);
    row->addStretch(1);
    liveLayout_->addWidget(holder);
  }
  live_->updateGeometry();
}

QWidget* ClaudeLinkSheet::linkRow(const PostbusLink& link) {
  auto* row = new QWidget(live_);
  row->setObjectName(QStringLiteral("link-") + QString::fromStdString(link.id));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 10, 0, 10);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* name = new KitLabel(QString::fromStdString(link.name), [](const QWidget* w) { return ThemeX::ty(w).rowTitle(); },
                            1, row);
  name->setObjectName(QStringLiteral("linkName"));
  // The stamp is in microseconds and Qt wants milliseconds: 1,500,000 becomes 1,500. The day is
  // that of the local time zone.
  const QDateTime since = QDateTime::fromMSecsSinceEpoch(link.sinceMicros / 1000).toLocalTime();
  auto* when = new KitLabel(QStringLiteral("sinds ") + fmtDay(since), [](const QWidget* w) { return ThemeX::ty(w).meta(); },
                            1, row);
  texts->addWidget(name);
  texts->addWidget(when);
  layout->addLayout(texts, 1);
  // The link is captured by copy because a rebuild or a new list from the client may come while
  // the question is open.
  layout->addWidget(badButton(QStringLiteral("Ontkoppel"), [this, link] {
    confirm(this, QString::fromStdString(link.name) + QStringLiteral(" ontkoppelen?"), QStringLiteral("Ontkoppel"))
        .then(this, [this, link](bool yes) {
          if (yes && client_) client_->unlink(link);
          return Done{};
        });
  }, true, QStringLiteral("unlink")));
  return row;
}

}  // namespace vamsu::app
