#include "app/ui/root/AppContainer.h"

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QVBoxLayout>

#include "app/core/RunModes.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/kit/BrandLogo.h"
#include "app/ui/root/IslandTrial.h"
#include "app/ui/base/PhoneFrame.h"
#include "app/ui/base/WideChange.h"
#include "app/ui/root/ToolkitTexts.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/theme/LookFade.h"
#include "app/ui/theme/SystemType.h"
#include "platform/textscale/RunTextScale.h"

namespace vamsu::app {

QStringList systemLanguages() { return QLocale::system().uiLanguages(); }

Brightness platformBrightness() {
  return QApplication::palette().color(QPalette::Window).lightness() < 128 ? Brightness::Dark
                                                                           : Brightness::Light;
}

AppContainer::AppContainer(std::unique_ptr<ThemeSetting> look, QWidget* parent,
                           std::function<QStringList()> languages, Clock& clock, TimerSource& timers)
    : QWidget(parent), look_(std::move(look)), languages_(std::move(languages)) {
  ThemeSetting::setCurrent(look_.get());
  // The text scale holds for everything inside, snack bars included.
  textScale_ = startTextScale();
  AppTheme::setTextScale(this, textScale_);
  // Standard controls inside write in the app's body face unless a screen
  // names another style.
  setFont(SystemType::style(400, 15, 20, 0).withScale(textScale_.value_or(1)).font());

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  boundary_ = new QWidget(this);
  boundary_->setObjectName(QStringLiteral("shotBoundary"));
  // The picture must carry the page's background, not a transparent hole.
  boundary_->setAutoFillBackground(true);
  layout->addWidget(boundary_);
  auto* inner = new QVBoxLayout(boundary_);
  inner->setContentsMargins(0, 0, 0, 0);
  fade_ = new LookFade(boundary_, clock, timers);
  // Narrow screenshots carry the phone's camera island when asked for.
  if (IslandTrial::on()) IslandTrial::overlay(boundary_);

  applyTheme();
  connect(look_.get(), &ThemeSetting::changed, this, &AppContainer::applyTheme);
  // The system's look and language reach the application, not this widget.
  qApp->installEventFilter(this);

  pageLanguage_ = currentLocalizations().localeName();
  useToolkitLanguage(pageLanguage_);
}

AppContainer::~AppContainer() {
  qApp->removeEventFilter(this);
  if (&ThemeSetting::current() == look_.get()) ThemeSetting::setCurrent(nullptr);
}

bool AppContainer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == qApp) {
    switch (event->type()) {
      case QEvent::ApplicationPaletteChange:
      case QEvent::ThemeChange:
        applyTheme();
        break;
      case QEvent::LocaleChange:
        followLanguage();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void AppContainer::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LocaleChange) followLanguage();
  QWidget::changeEvent(event);
}

void AppContainer::applyTheme() {
  const Brightness next = look_->brightness(platformBrightness());
  // The old look is pictured before the new one is put on, and fades out
  // over it; a tree nobody sees changes at once.
  const bool fade = shown_ && *shown_ != next && isVisible() && !boundary_->size().isEmpty();
  const QPixmap before = fade ? boundary_->grab() : QPixmap();
  shown_ = next;
  AppTheme::apply(this, next);
  if (fade) fade_->start(before);
}

void AppContainer::followTextScale(platform::TextScale* desktop) {
  if (desktopScale_ == desktop) return;
  if (desktopScale_) disconnect(desktopScale_, nullptr, this, nullptr);
  desktopScale_ = desktop;
  if (desktop) connect(desktop, &platform::TextScale::changed, this, &AppContainer::applyTextScale);
  applyTextScale();
}

void AppContainer::applyTextScale() {
  // The rule the window's menus follow as well.
  const std::optional<double> scale = platform::RunTextScale::of(startTextScale(), desktopScale_.data());
  if (scale == textScale_) return;
  textScale_ = scale;
  AppTheme::setTextScale(this, scale);
  setFont(SystemType::style(400, 15, 20, 0).withScale(scale.value_or(1)).font());
  // What is on screen is laid out again where it stands, as when the
  // window crosses the wide layout's edge: pages, their scroll positions
  // and what is typed in their fields stay. Standard controls take their
  // style sheets again, whose sizes follow the scale.
  if (shown_) AppTheme::apply(this, *shown_);
  KitX::announceWidth(this);
}

void AppContainer::followLanguage() {
  const QString language = appLocaleFor(languages_());
  useAppLocale(language);
  useToolkitLanguage(language);
  if (language == pageLanguage_) return;
  pageLanguage_ = language;
  buildPage();
}

void AppContainer::buildPage() {
  // Every page is made anew in the language of the moment: texts are chosen
  // when a page is built, so a page kept across a change would keep its old
  // language. The start logo wraps the language's page.
  auto* frame = new PhoneFrame(new QWidget());
  frame->setObjectName(QStringLiteral("page-") + pageLanguage_);
  auto* logo = new StartLogo(frame, boundary_);
  if (logo_) {
    // The layout hands back the item that held the old logo: ours to delete.
    delete boundary_->layout()->replaceWidget(logo_, logo);
    delete logo_;
  } else {
    boundary_->layout()->addWidget(logo);
  }
  logo_ = logo;
  frame_ = frame;
  // The page is made inside the tree, where it finds the theme and the
  // store.
  frame_->setPage(makePage(frame_));
}

void AppContainer::dropPage() {
  delete logo_;
  logo_ = nullptr;
  frame_ = nullptr;
}

}  // namespace vamsu::app
